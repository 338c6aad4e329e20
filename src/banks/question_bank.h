// Questions on their way between a topic file and another program's question
// bank (GIFT, Aiken, Moodle XML): the question text, its answers with their
// correctness, the kind of question the bank held, its category and the line
// of the source where it began, in UTF-8. Readers hand what they read to a
// BankSink one question at a time, so a bank of any size is read within the
// memory of its largest question; what they could not carry over is a note
// at its source line.
#pragma once

#include <string>
#include <vector>

#include "banks/topic_layout.h"

namespace testoria {

struct BankAnswer {
    std::string text;
    bool correct = false;
};

// The kinds of question the banks hold. The station asks multiple choice and
// multiple response questions, and true/false ones turned into two answers;
// the other kinds are counted and skipped.
enum class QuestionKind {
    multipleChoice,    // one answer is meant (Moodle's "single")
    multipleResponse,  // several answers may be meant
    trueFalse,
    shortAnswer,
    numerical,
    matching,
    essay,
    description,
    embedded,     // Moodle's cloze (embedded answers)
    other,        // a kind the station has no name for
    broken,       // a question the source holds but Moodle would refuse
    runTogether,  // GIFT questions without a blank line between them, which Moodle takes for one
};

struct BankQuestion {
    // Lines as the question is shown, without line ends.
    std::vector<std::string> text;
    std::vector<BankAnswer> answers;
    long line = 0;        // where the question begins in its source
    std::string comment;  // said about the question to whoever reads the bank (export only)
    QuestionKind kind = QuestionKind::multipleResponse;
    std::string category;  // the last part of the category it stands in; empty for none
    // The whole path of that category, which tells apart two categories of
    // the same name under different parents ("Физика/Тест 1", "Химия/Тест 1").
    std::string categoryPath;
    // The record of a topic file the question came from, as exported by us;
    // the import writes it back unchanged when the question is unchanged.
    RecordLayout layout;
};

struct BankNote {
    long line = 0;       // 0 when the note is about the whole file
    bool error = false;  // the source is broken there, not only unsupported
    std::string what;    // in the teacher's language
};

// What a reader hands on, in the order of the source.
class BankSink {
public:
    virtual ~BankSink() = default;
    // A question the station can ask (converted, when its kind is trueFalse).
    virtual void question(BankQuestion question) = 0;
    // A question of the source that is not written: its kind and line. Its
    // note comes through note() first.
    virtual void skipped(QuestionKind kind, long line) = 0;
    virtual void note(BankNote note) = 0;
    // The topic file a bank written by our export came from.
    virtual void topicLayout(const TopicLayout&) {}
};

// A whole bank in memory, for the tests and the export.
struct Bank {
    std::string title;  // the category, when the source names one
    std::vector<BankQuestion> questions;
    std::vector<BankNote> notes;
    struct Skip {
        QuestionKind kind;
        long line;
    };
    std::vector<Skip> skips;
    TopicLayout layout;
};

class BankCollector : public BankSink {
public:
    explicit BankCollector(Bank& bank) : bank_(bank) {}
    void question(BankQuestion q) override {
        if (!q.category.empty()) bank_.title = q.category;
        bank_.questions.push_back(std::move(q));
    }
    void skipped(QuestionKind kind, long line) override { bank_.skips.push_back({kind, line}); }
    void note(BankNote n) override { bank_.notes.push_back(std::move(n)); }
    void topicLayout(const TopicLayout& layout) override { bank_.layout = layout; }

private:
    Bank& bank_;
};

}  // namespace testoria
