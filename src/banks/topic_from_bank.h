// A topic file made from a question bank, in code page 866 with CR LF lines:
// the question count, the title, the records "*1", "*2", ... and the closing
// "*" line. A text of one line that fits its row becomes a sole wording
// ("#1..."); other texts keep their lines and blanks as the bank has them,
// and only a line longer than the 78 columns of a row is broken, at its last
// blank that fits (a longer word is cut). Answers are "$" correct or "?"
// incorrect and cut to the 74 characters the station shows: said once for
// each question whose answers are cut, and loudly at the end when the cuts
// fall on more correct answers than wrong ones, as a student then learns to
// pick the cut answer. Characters code page 866 lacks become their usual
// stand-ins (« » “ ” to ", — – to -) or "?". A question with more than nine
// answers is skipped. Every change and skip is a note at the question's
// source line.
//
// A question that carries the record it came from (topic_layout.h) is
// written as that record again while it still gives the same questions.
#pragma once

#include <string>
#include <vector>

#include "banks/question_bank.h"

namespace testoria {

// Answers cut to the row, counted over a whole bank.
struct CutTally {
    int correct = 0, wrong = 0;        // answers written
    int correctCut = 0, wrongCut = 0;  // of them cut
    // The note when the cuts give the correct answers away; empty otherwise.
    std::string warning() const;
};

// One question's record, numbered `number`, CP866 with CR LF lines; the
// changes it needed go to `notes` and its answers to `tally` (either may
// be null).
std::string topicRecord(const BankQuestion& q, int number, std::vector<BankNote>* notes, CutTally* tally);

// The title as line 2 holds it: CP866, cut to the 75 characters that fit,
// without blanks around it.
std::string topicTitleLine(const std::string& title, std::vector<BankNote>* notes = nullptr);

// Writes records one question at a time, so a bank of any size is written
// within the memory of its largest record.
class TopicWriter {
public:
    // What became of a question.
    enum class Taken { written, tooManyAnswers, topicFull };
    // Appends the question's record to `out` (or keeps it while the rest of
    // its record is to come), unless it has more than nine answers or the
    // topic is full.
    Taken add(const BankQuestion& q, std::string& out, std::vector<BankNote>& notes);
    // After the last question: what is still kept.
    void finish(std::string& out, std::vector<BankNote>& notes);
    int records() const { return records_; }
    const CutTally& tally() const { return tally_; }
    // Whether every record is written as the topic it came from held it.
    bool asBefore() const { return asBefore_; }

    // The count and title lines (and, for a topic as before, the lines
    // before its first record) and the closing line, CP866 with CR LF lines.
    std::string heading(const std::string& title, const TopicLayout& layout, bool titleGiven,
                        std::vector<BankNote>& notes) const;
    std::string closing(const TopicLayout& layout) const;

private:
    void fresh(const BankQuestion& q, std::string& out, std::vector<BankNote>& notes);
    void flushPending(std::string& out, std::vector<BankNote>& notes);
    void writeRecord(const std::vector<std::string>& lines, const BankQuestion& q, std::string& out);

    int records_ = 0;
    CutTally tally_;
    bool asBefore_ = true;
    bool toldFull_ = false;  // that the topic holds no more questions
    // A record of several questions whose first ones have come.
    struct Pending {
        std::vector<std::string> lines;  // CP866
        std::vector<BankQuestion> expected, received;
    };
    std::vector<Pending> pending_;  // at most one
};

// The records numbered 1, 2, ... in their order, for a topic that is not
// written as before (its records keep their own numbers only then); fed
// the records in pieces of any size.
class HeaderNumbers {
public:
    std::string feed(std::string_view records);
    std::string finish();

private:
    std::string carry_;
    int next_ = 0;
};

// The bytes of a topic file (CP866, CR LF) in the encoding and line ends of
// `layout`; pieces of a file convert one after another.
std::string inLayoutEncoding(std::string_view cp866, const TopicLayout& layout);

// A whole topic file at once.
struct TopicFileText {
    std::string bytes;  // the file as it is written
    int questions = 0;  // the records in it
    std::vector<BankNote> notes;
};
TopicFileText topicFromBank(const std::string& title, const std::vector<BankQuestion>& questions,
                            const TopicLayout& layout = {});

// UTF-8 text in code page 866: the usual stand-ins for the quotation marks,
// dashes and the ellipsis, a blank for tabs and control characters, "?" for
// the rest; `lost` collects the characters that became "?".
std::string cp866For(std::string_view utf8, std::string& lost);

}  // namespace testoria
