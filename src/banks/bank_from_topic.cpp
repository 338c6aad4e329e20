#include "banks/bank_from_topic.h"

#include <algorithm>

#include "console/text_files.h"
#include "content/question_presentation.h"
#include "messages/error_text.h"
#include "messages/translate.h"
#include "text/cp866.h"
#include "text/station_error.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

struct Line {
    std::string text;  // CP866
    long number = 0;
};

struct Wording {
    std::vector<std::string> lines;
};

// One record: the plain lines before its group, the group's wordings, the
// answer lines.
struct Record {
    long line = 0;
    std::string header;
    std::vector<std::string> plain;
    int announced = -1;  // the group's count; -1 without a group
    std::vector<Wording> wordings;
    std::vector<std::string> answers;
};

std::vector<Record> recordsOf(const std::vector<Line>& lines) {
    std::vector<Record> records;
    std::size_t i = 2;
    while (i < lines.size() && firstOf(lines[i].text) != headerMark) ++i;
    for (; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        if (firstOf(text) == headerMark) {
            records.push_back({lines[i].number, text, {}, -1, {}, {}});
            continue;
        }
        Record& r = records.back();
        if (!r.answers.empty() || isAnswerLine(text)) {
            r.answers.push_back(text);
        } else if (firstOf(text) == wordingMark) {
            if (r.announced < 0) r.announced = wordingCount(text);
            r.wordings.push_back({{text.size() > 2 ? text.substr(2) : std::string()}});
        } else if (r.announced >= 0) {
            r.wordings.back().lines.push_back(text);
        } else {
            r.plain.push_back(text);
        }
    }
    return records;
}

// CP866 text as UTF-8 without the blanks around it.
std::string trimmedUtf8(const std::string& cp866) {
    std::string text = cp866ToUtf8(cp866);
    auto start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The lines that hold text.
std::vector<std::string> utf8Lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (auto text = trimmedUtf8(l); !text.empty()) out.push_back(std::move(text));
    return out;
}

// The wordings the station may show: the only one of a group of one, else
// numbers 2 up to the count (2 for a count of 0), as indexes.
std::vector<std::size_t> shownWordings(const Record& r, const std::string& number, Bank& bank) {
    std::vector<std::size_t> shown;
    if (r.announced == 1) {
        shown.push_back(0);
    } else if (r.announced >= 0) {
        int last = std::max(2, r.announced);
        for (int w = 2; w <= last && w <= static_cast<int>(r.wordings.size()); ++w)
            shown.push_back(static_cast<std::size_t>(w - 1));
        if (static_cast<int>(r.wordings.size()) < last)
            bank.notes.push_back({r.line, true,
                                  trf("record {1}: its wording group counts {2} wordings but holds {3}; the "
                                      "station reads on into the next records there",
                                      number, last, r.wordings.size())});
    }
    return shown;
}

// The record as one question, or one for each wording it may show.
void addRecord(Bank& bank, const Record& r) {
    std::string number = trimmedUtf8(r.header.substr(1));
    if (r.answers.empty()) {
        bank.notes.push_back(
            {r.line, true,
             trf("record {1} has no answer lines: the station runs it on into the next record; skipped",
                 number)});
        return;
    }
    BankQuestion question;
    question.line = r.line;
    for (const auto& a : r.answers) {
        if (question.answers.size() == static_cast<std::size_t>(mostAnswers)) {
            bank.notes.push_back(
                {r.line, false,
                 trf("record {1} has more than {2} answers: only the first {2} are shown and taken", number,
                     mostAnswers)});
            break;
        }
        question.answers.push_back({trimmedUtf8(a.substr(1)), firstOf(a) == correctMark});
    }
    question.text = utf8Lines(r.plain);
    question.comment = trf("question {1}", number);
    std::vector<std::size_t> shown = shownWordings(r, number, bank);
    if (shown.empty()) {
        bank.questions.push_back(std::move(question));
        return;
    }
    for (std::size_t w : shown) {
        BankQuestion variant = question;
        for (const auto& l : utf8Lines(r.wordings[w].lines)) variant.text.push_back(l);
        if (shown.size() > 1)
            variant.comment =
                trf("question {1}, wording {2}: the station shows one of wordings {3} to {4} at random",
                    number, w + 1, shown.front() + 1, shown.back() + 1);
        bank.questions.push_back(std::move(variant));
    }
}

}  // namespace

Bank bankFromTopic(const std::filesystem::path& dir, const std::string& name) {
    Bank bank;
    std::vector<Line> lines;
    try {
        TextFiles files(dir);
        files.open(name, 1, "I");
        while (!files.atEnd(1)) {
            std::string text = files.readLine(1);
            lines.push_back({std::move(text), files.lineNumber(1)});
        }
        files.close(1);
    } catch (const StationError& e) {
        bank.notes.push_back({e.line(), true, describe(e)});
        return bank;
    }
    if (lines.size() > 1) bank.title = cp866ToUtf8(lines[1].text);
    if (!lines.empty()) lines.pop_back();  // never copied by the station
    for (const Record& r : recordsOf(lines)) addRecord(bank, r);
    return bank;
}

}  // namespace testoria
