#include "main/configuration.h"

#include <string>

#include "console/open_file.h"
#include "content/content_errors.h"
#include "text/numbers.h"

namespace testoria {

namespace {

constexpr int shortestTest = 1, longestTest = 999;

std::string used(const std::string& line, std::size_t characters) {
    return line.substr(0, characters);
}

// The number at the start of the used characters, rounded half to even into 16 bits.
int numberIn(Console& c, const std::string& line, std::size_t characters) {
    return locatedIn(c, configFile,
                     [&] { return static_cast<int>(toInt16(basicValue(used(line, characters)))); });
}

[[noreturn]] void refuse(Console& c, const std::string& what, int value) {
    throw StationError(errors::illegalFunctionCall, what + ", not " + std::to_string(value), configName,
                       c.files().lineNumber(configFile));
}

}  // namespace

Configuration readConfiguration(Console& c) {
    Configuration settings;
    OpenFile config = OpenFile::content(c, configName, configFile);
    // Lines 1, 3 and 6 hold nothing the station uses; reading them is
    // what checks they are there.
    c.readFileLine(configFile);
    int testLength = numberIn(c, c.readFileLine(configFile), 3);
    if (testLength < shortestTest || testLength > longestTest)
        refuse(c, "The number of questions per test must be 1 to 999", testLength);
    settings.testLength = testLength;
    c.readFileLine(configFile);
    int resultWait = numberIn(c, c.readFileLine(configFile), 3);
    if (resultWait < 0) refuse(c, "The seconds a result stays on screen must be 0 or more", resultWait);
    settings.resultWaitSeconds = resultWait;
    settings.supervisorCode = used(c.readFileLine(configFile), supervisorCodeLength);
    c.readFileLine(configFile);
    config.close();
    return settings;
}

}  // namespace testoria
