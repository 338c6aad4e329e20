// The station's settings, read from CONFIG.QZ at every start and restart by
// readConfiguration (main/configuration.h), which alone writes them. Read by
// the topic's draw (testLength), the exam (testLength, resultWaitSeconds) and
// the supervisor's unlock (supervisorCode).
#pragma once

#include <string>

namespace testoria {

struct Configuration {
    int testLength = 0;         // questions per test, 1 to 999
    int resultWaitSeconds = 0;  // how long a question's result stays on screen
    std::string supervisorCode;
};

}  // namespace testoria
