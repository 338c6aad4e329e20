/*
 * Runs whole Aiken texts through readAiken and compares the bank that comes out with a table of
 * cases. Questions and notes are flattened to strings first, so a case states what it expects in a
 * line of text for each of them.
 */
#include "banks/aiken_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testoria {
namespace {

// Gives the line number, the text lines, a colon, then the answers with + for a correct one and -
// for a wrong one: "1 Q1: +x -y". Text lines are joined by one blank, so the string does not show
// where one ended.
std::string shown(const BankQuestion& q) {
    std::string out = std::to_string(q.line);
    for (const auto& t : q.text) out += " " + t;
    out += ":";
    for (const auto& a : q.answers) out += std::string(" ") + (a.correct ? "+" : "-") + a.text;
    return out;
}

TEST(AikenReader, QuestionsAnswersAndNotes) {
    struct Case {
        const char* name;
        std::string aiken;
        std::vector<std::string> questions;
        std::vector<std::string> notes;  // "line error|warning" and the start of the text
    };
    for (const auto& c : std::vector<Case>{
             {"Two",
              "Какова единица скорости?\nA. метр\nB) метр в секунду\nC. секунда\nANSWER: B\n\n"
              "Что изучает кинематика?\nA) движение\nB) причины\nANSWER: a\n",
              {"1 Какова единица скорости?: -метр +метр в секунду -секунда",
               "7 Что изучает кинематика?: +движение -причины"},
              {}},
             {"NoBlankLineBetweenAndCrLf",
              "\xEF\xBB\xBFQ1\r\nA. x\r\nB. y\r\nANSWER: A\r\nQ2\r\nA. x\r\nB. y\r\nANSWER: B\r\n",
              {"1 Q1: +x -y", "5 Q2: -x +y"},
              {}},
             {"LinesEndedByALoneCr",
              "Q1\rA. x\rB. y\rANSWER: A\r\rQ2\rA. x\rB. y\rANSWER: B\r",
              {"1 Q1: +x -y", "6 Q2: -x +y"},
              {}},
             {"TextOverSeveralLines",
              "Q line 1\nline 2\nA. x\nB. y\nANSWER: B",
              {"1 Q line 1 line 2: -x +y"},
              {}},
             {"NoBlankAfterTheLetter", "Q\nA)one\nB.two\nANSWER: B", {"1 Q: -one +two"}, {}},
             {"WhatMoodleRefuses",
              "Q1\nA. x\nANSWER: A\n\nA. stray\n\nQ2\nA. x\nB. y\nANSWER: C\n\nANSWER: A\n\n"
              "Q3\nA. x\nB. y\nQ4\nA. x\nB. y\nANSWER: B\n\nQ5\nA. x\nB. y",
              {"17 Q4: -x +y"},
              {"3 error a question needs at least two answers", "5 error an answer before its question",
               "10 error ANSWER C: no answer has that letter", "12 error an ANSWER line without a question",
               "14 error the question ends without its ANSWER line: a new question begins at line 17",
               "22 error the question ends without its ANSWER line"}},
         }) {
        Bank bank = readAiken(c.aiken);
        std::vector<std::string> questions;
        for (const auto& q : bank.questions) questions.push_back(shown(q));
        EXPECT_EQ(questions, c.questions) << c.name;
        // The counts must agree before the loop indexes bank.notes by the expected ones, so a
        // difference ends the test here.
        ASSERT_EQ(bank.notes.size(), c.notes.size()) << c.name;
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            std::string note = std::to_string(bank.notes[i].line) +
                               (bank.notes[i].error ? " error " : " warning ") + bank.notes[i].what;
            // Just the start is compared, so the expected notes may leave out how a message goes
            // on.
            EXPECT_TRUE(note.starts_with(c.notes[i])) << c.name << ": " << note;
        }
    }
}

}  // namespace
}  // namespace testoria
