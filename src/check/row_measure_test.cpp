#include "check/row_measure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check/content_check.h"
#include "support/content_test_dir.h"

namespace testoria::check {
namespace {

std::string lines(const std::string& text, int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += text + " " + std::to_string(i) + "\r\n";
    return out;
}

// Records as a teacher's topic mixes them: short and tall ones, groups whose
// later wordings are the tall ones, and records that read on into those
// after them (a group short of its wordings, a question without answers),
// so that a walk from one record may skip the next ones.
const std::vector<std::string>& kinds() {
    static const std::vector<std::string> k = {
        "Ускорение - это\r\n$изменение скорости\r\n?скорость\r\n",
        "#1Что изучает кинематика?\r\n$Движение тел\r\n?Причины движения\r\n",
        lines("Строка условия", 14) + "$верно\r\n?неверно\r\n?неверно\r\n",
        "#3\r\n#2Какова единица скорости?\r\n#3" + std::string(600, 'x') + "\r\n$метр в секунду\r\n?метр\r\n",
        "#2\r\n#2" + std::string(500, 'y') + "\r\n$да\r\n" + lines("?нет", 8),
        "#4\r\n#2Первая\r\n#3Вторая\r\n$ответ\r\n?ответ\r\n",
        "#\r\n#2Одна\r\n$да\r\n?нет\r\n",
        "Вопрос без ответов\r\n",
        "#5\r\n#2a\r\n$b\r\n",
    };
    return k;
}

std::vector<Finding> checked(const ContentDir& dir, const WorkSharing& sharing) {
    ScratchFolder work;
    Findings findings;
    checkTopicFile(dir.path(), "11.QZ", 10, findings, work.path(), nullptr, sharing);
    return findings.list();
}

std::string shown(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) out += std::to_string(f.line) + ": " + f.what + "\n";
    return out;
}

// However the records are shared out among threads, wherever the parts
// meet, every question keeps the rows one thread measuring them all finds:
// the findings are the same, the rows of the tall questions among them.
TEST(RowMeasure, OnThreadsAsOnOne) {
    std::mt19937 random(20);
    int tall = 0;
    for (int topic = 0; topic < 24; ++topic) {
        const int count = 12 + static_cast<int>(random() % 40);
        std::string text = std::to_string(count) + "\r\nТема\r\n";
        for (int k = 1; k <= count; ++k)
            text += "*" + std::to_string(k) + "\r\n" + kinds()[random() % kinds().size()];
        text += "*\r\n";
        ContentDir dir;
        dir.write("11.QZ", text);
        const std::vector<Finding> alone = checked(dir, {std::size_t{1} << 20, std::size_t{1} << 20, 1});
        for (const Finding& f : alone) tall += f.what.find("takes rows") != std::string::npos;
        for (std::size_t least : {1, 2, 3, 5})
            for (unsigned threads : {2U, 3U, 8U}) {
                const std::vector<Finding> shared = checked(dir, {std::size_t{1} << 20, least, threads});
                ASSERT_EQ(shown(shared), shown(alone))
                    << "topic " << topic << ", parts of " << least << " on " << threads << " threads";
            }
    }
    EXPECT_GT(tall, 24);  // the rows were measured, and some questions are too tall
}

}  // namespace
}  // namespace testoria::check
