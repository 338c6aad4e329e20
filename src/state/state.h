// Every shared item of the station: the records of the visit, each with its
// one writer (state/configuration.h, state/registration.h), and the few
// items the main cycle, the screens and the trap share. All numbers 0 and
// all texts empty when constructed; the restart is `state = State{}`.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/configuration.h"
#include "state/rating.h"
#include "state/registration.h"
#include "state/shown_question.h"

namespace testoria {

struct State {
    // Windows and message lines.
    std::string messageLine, hintLine1, hintLine2;
    int savedRow = 0, savedCol = 0;  // cursor save slots of the windows and the answer time

    // Main cycle.
    std::string keyInput;         // rules screen, result prompt, final screen, exit prompt
    bool resultTimedOut = false;  // the result prompt went on by itself (resultTimeout)
    int waitDone = 0;             // end flag of the title-screen wait and of the answer-entry loop
    std::string pressedKey;       // key of the title-screen wait and of the answer-entry loop
    int abortFlag = 0;            // raised by the idle screen and by the error trap
    std::string protocolProblem;  // why the last protocol record could not be written; empty when it was
    bool protocolKept = false;    // the last record waits in the working folder, to be appended later
    int wrongCodeTries = 0;  // wrong supervisor codes typed in this visit (the budget: main/code_budget.h)

    Configuration configuration;
    StudentRegistration registration;

    // Catalog and topic choice.
    std::string blockChoice, topicChoice;
    std::string topicFileName;
    std::string fileLine;  // the line of a data file read last

    // Topic file, question draw and working file.
    int topicQuestionCount = 0;
    std::string topicTitle;
    std::array<int, 1001> drawnNumbers{};  // indices 1..testLength
    int recordsCopied = 0;                 // records the working file really holds: the question loop's bound
    int drawnCount = 0;                    // numbers the last draw filled: min(N, testLength)
    std::string topicProblem;  // why openTopic last rejected its topic file (file, line, what); empty if not

    // Question presentation: the working file's line read last (the header
    // of the next record between questions), and the question on screen.
    std::string questionLine;
    ShownQuestion question;

    // Answering.
    float timeLeft = 0;  // ten-second steps
    int pointerRow = 0;

    // Test run.
    int questionNumber = 0;
    Rating rating;

    // The results journal: the test its rows belong to, empty while none is
    // under way; the questions it has answered; whether the supervisor ended it.
    std::string journalTestId;
    int questionsAnswered = 0;
    bool endedBySupervisor = false;

    // The error trap, armed by openTopic until the restart.
    bool trapArmed = false;
};

}  // namespace testoria
