// The sentences the statistics table and page share: what was read, from
// where and when, which tests were chosen, and the cautions at small numbers.
#include "messages/translate.h"
#include "stats/stats_output.h"

namespace testoria {

namespace {

// "2026-12-24T10:15:42+03:00" as "2026-12-24 10:15".
std::string shortTime(const std::string& time) {
    // Sixteen characters reach to the end of the minutes, so both cuts below stay in range. A time
    // of another shape is shown whole; in the usual one the seconds and the zone are dropped.
    if (time.size() < 16 || time[10] != 'T') return time;
    return time.substr(0, 10) + " " + time.substr(11, 5);
}

}  // namespace

std::string readingText(const JournalStatistics& stats, const StatsHeading& heading) {
    // The row count is passed first because the choice between singular and plural goes by it. It
    // fills {1}, although the sentence opens with {2}, the journal.
    std::string text = heading.folder.empty() ? trn("{2}: {1} row read", "{2}: {1} rows read",
                                                    stats.reading.rows, heading.journal)
                                              : trn("{2} in {3}: {1} row read", "{2} in {3}: {1} rows read",
                                                    stats.reading.rows, heading.journal, heading.folder);
    if (stats.reading.leftOut)
        text += trn(", {1} line left out", ", {1} lines left out", stats.reading.leftOut);
    return text;
}

std::string periodText(const JournalStatistics& stats) {
    if (stats.firstTime.empty()) return tr("No tests.");
    // Compared as shown, not as stored: tests at 10:15:02 and 10:15:48 of one day give a single
    // time instead of a period from 10:15 to 10:15.
    if (shortTime(stats.firstTime) == shortTime(stats.lastTime))
        return trf("Tests of {1}.", shortTime(stats.firstTime));
    return trf("Tests from {1} to {2}.", shortTime(stats.firstTime), shortTime(stats.lastTime));
}

std::string filterText(const StatsFilter& f) {
    std::string text;
    // An unset filter adds nothing, not even a comma, so a topic A and a group B give "topic A,
    // group B" whichever others are unset.
    auto add = [&](const char* pattern, const std::string& value) {
        if (value.empty()) return;
        text += text.empty() ? "" : ", ";
        text += trf(pattern, value);
    };
    add(trMark("topic {1}"), f.topic);
    add(trMark("group {1}"), f.group);
    add(trMark("since {1}"), f.since);
    add(trMark("until {1}"), f.until);
    // This choice has no value to fill in, so it can't go through add and repeats the comma rule.
    if (f.firstAttemptOnly) text += (text.empty() ? "" : ", ") + tr("each student's first attempt only");
    return text;
}

std::string topicCaution(const TopicStats& t) {
    // The caution about the whole topic takes the place of the count of questions below; the two
    // are never given together.
    if (t.tooFewForReliability())
        return trn("Only {1} rated test: ", "Only {1} rated tests: ", t.rated()) +
               trf("below {1} the figures are mostly chance. No question is flagged before {1} attempts, "
                   "and alpha, the error ratio and the standard error are a first look only.",
                   testsForReliability);
    long few = 0;
    // Each question adds 0 or 1, the bool taken as a number.
    for (const auto& [record, q] : t.questions) few += q.tooFewForFlags();
    if (few == 0) return {};
    return trn("{1} question has fewer than {2} attempts: it is not flagged.",
               "{1} questions have fewer than {2} attempts: they are not flagged.", few, attemptsForFlags);
}

std::string questionCaution(const QuestionStats& q) {
    if (!q.tooFewForFlags()) return {};
    return trn("{1} attempt: too few to flag (from {2})", "{1} attempts: too few to flag (from {2})",
               q.attempts, attemptsForFlags);
}

std::string answerName(int number, const AnswerStats& answer) {
    // Answer 3 with the text "Paris" becomes "3. Paris"; without a text the number stands alone.
    return answer.text.empty() ? std::to_string(number) : std::to_string(number) + ". " + answer.text;
}

}  // namespace testoria
