// Every shared item of the station: the records of a visit, each with the
// one owner that writes it (configuration, registration, the question on
// screen, the rating: see their headers), and the items the main cycle, the
// screens, the topic's preparation, the results and the trap share. All
// numbers 0 and all texts empty when constructed; the restart is
// `state = State{}`.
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

    // The records of the visit.
    Configuration configuration;
    StudentRegistration registration;
    ShownQuestion question;
    Rating rating;

    // Main cycle.
    std::string keyInput;         // rules screen, result prompt, final screen, exit prompt
    bool resultTimedOut = false;  // the result prompt went on by itself (resultTimeout)
    int waitDone = 0;             // end flag of the title-screen wait and of the answer-entry loop
    std::string pressedKey;       // key of the title-screen wait and of the answer-entry loop
    int wrongCodeTries = 0;  // wrong supervisor codes typed in this visit (the budget: main/code_budget.h)

    // Raised by the idle screen and by the error trap.
    int abortFlag = 0;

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

    // The working file's line read last by the presentation: the header of
    // the next record between questions.
    std::string questionLine;

    // Answering.
    float timeLeft = 0;  // ten-second steps
    int pointerRow = 0;

    // Test run.
    int questionNumber = 0;

    // Results. The protocol record: why the last one could not be written
    // (empty when it was), and whether it waits in the working folder to be
    // appended later. The journal: the test its rows belong to, empty while
    // none is under way; the questions it has answered; whether the
    // supervisor ended it.
    std::string protocolProblem;
    bool protocolKept = false;
    std::string journalTestId;
    int questionsAnswered = 0;
    bool endedBySupervisor = false;

    // The error trap, armed by openTopic until the restart.
    bool trapArmed = false;
};

}  // namespace testoria
