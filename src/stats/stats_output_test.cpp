/*
 * Checks the text, CSV and HTML forms of the statistics on one small journal, which the fixture
 * writes and computes anew for each of its tests. The first three tests hand the computed
 * statistics straight to a writer and examine the output as a string. The one on languages adds a
 * broken row and goes through runStatistics, so that the filter, the messages and the exit status
 * are covered as well. The last test needs no journal and pins down rounding and the counting of
 * columns.
 */
#include "stats/stats_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "stats/stats_command.h"
#include "support/content_test_dir.h"
#include "support/journal_rows.h"
#include "support/teacher_language.h"
#include "text/csv.h"

namespace testoria {
namespace {

// Two topics, a long title and a long wording, a flag, groups of Cyrillic names.
struct OutputTest : ::testing::Test {
    ContentDir dir;
    JournalStatistics stats;
    StatsHeading heading{"JOURNAL.CSV", {}};

    OutputTest() {
        JournalTestRows a;
        // The title has 87 characters, 30 of them a run without a blank, so a line that held it
        // whole could not fit 80 columns.
        a.topicTitle = std::string(30, 'T') + " Очень длинное название темы, которое не влезает в строку";
        JournalTestRows b{.topicFile = "21.QZ", .topicTitle = "Информатика", .group = "9А"};
        std::string journal = journalHeaderLine();
        // Enough tests for the flags.
        int scores[] = {100, 50, 0, -50, -100, 100};
        // Four rounds of the six scores. A first-topic rating is the mean of the test's two
        // questions: 100 and 100 give 100, -50 and 100 give 25. These ratings spread from 0 to
        // 100, while in the second topic all are 100.
        for (int i = 0; i < 24; ++i) {
            std::string id = "T" + std::to_string(i);
            journal += a.question(id, 1, 1, "$??", i % 2 ? "110" : "100", scores[i % 6]);
            journal += a.question(id, 2, 7, "$?", "10", 100);
            journal += a.end(id, 2, (scores[i % 6] + 100) / 2);
            journal += b.question(id, 1, 3, "?$", "01", 100) + b.end(id, 1, 100);
        }
        // The journal has to be on disk before the next line, which reads it by its path.
        ContentDir::writeBytes(dir.path() / journalFileName, journal);
        stats = *computeStatistics(dir.path() / journalFileName, {}, nullptr);
    }
};

TEST_F(OutputTest, TextFitsEightyColumns) {
    std::ostringstream out;
    writeStatsText(stats, heading, out);
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Characters are counted, not bytes: a Cyrillic letter takes two bytes in UTF-8, so
        // line.size() would reject lines that fit.
        EXPECT_LE(columnsOf(line), 80u) << line;
    }
    // An empty output would pass the loop above; this count rules it out.
    EXPECT_GT(count, 40);
    EXPECT_NE(out.str().find("everyone right"), std::string::npos);
    EXPECT_NE(out.str().find("9А"), std::string::npos);
}

TEST_F(OutputTest, CsvRowsAllHaveTheHeadersFields) {
    for (const CsvStyle& style : {plainCsv, excelCsv}) {
        std::ostringstream out;
        writeStatsCsv(stats, out, style);
        std::string text = out.str();
        EXPECT_EQ(text.starts_with(byteOrderMark), style.byteOrderMark);
        // The UTF-8 mark is three bytes long; left in place, it would be read as part of the
        // header's first field.
        if (style.byteOrderMark) text.erase(0, 3);
        std::size_t pos = 0, header = 0;
        int rows = 0;
        std::vector<std::string_view> fields;
        while (pos < text.size()) {
            auto end = text.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos) << "every row ends with CR LF";
            std::string line = text.substr(pos, end - pos);
            ASSERT_TRUE(splitCsvLine(line.data(), line.data() + line.size(), fields, style.separator))
                << line;
            // The first row sets the width that the later rows are held to.
            if (rows++ == 0) header = fields.size();
            EXPECT_EQ(fields.size(), header) << line;
            // Decimals carry the style's mark.
            if (fields[0] == "question" && fields[14].size() > 0) {
                // Only filled cells get here: a figure that does not exist is left empty and has
                // no mark to look for.
                EXPECT_NE(fields[14].find(style.decimalMark), std::string::npos) << line;
            }
            pos = end + 2;
        }
        EXPECT_GT(rows, 20);
    }
}

TEST_F(OutputTest, HtmlIsOnePageThatAsksForNothing) {
    std::ostringstream out;
    writeStatsHtml(stats, heading, out);
    const std::string page = out.str();
    EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
    // The bare "//" also catches addresses without a scheme, and the namespace address an SVG file
    // carries, which SVG inside HTML does not need.
    for (const char* outside : {"http:", "https:", "//", "<script", "src=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // Links only within the page: from the list of topics to each topic.
    for (auto p = page.find("href="); p != std::string::npos; p = page.find("href=", p + 1))
        EXPECT_EQ(page.substr(p, 7), "href=\"#") << page.substr(p, 40);
    // Two histograms of ten bars each.
    std::size_t bars = 0;
    for (auto p = page.find("<rect class=\"bin\" x="); p != std::string::npos;
         p = page.find("<rect class=\"bin\" x=", p + 1))
        ++bars;
    // The second topic's ratings are all 100 and fill one bar at most, so the total reaches 20
    // only if empty bars are drawn too.
    EXPECT_EQ(bars, 20u);
    EXPECT_NE(page.find("Информатика"), std::string::npos);
}

// A whole run in the teacher's language: the table still fits 80 columns, the
// page says its language, the reader's messages are translated, and the CSV
// keeps the English names a spreadsheet or a script picks its columns by.
TEST_F(OutputTest, StatisticsInTheTeachersLanguage) {
    std::ofstream(dir.path() / journalFileName, std::ios::app) << "question,T9,broken\n";
    struct Case {
        const char* locale;
        const char* lang;
        // Words of the other language go into notShown, which is tried on the table and the page
        // but not on the CSV.
        std::vector<const char*> tableHolds, pageHolds, notShown;
        const char* leftOut;
    };
    for (const Case& c :
         std::vector<Case>{{"C.UTF-8",
                            "en",
                            {"Record  Tries    Mean  Facil    SD  Guess  Int.w  Eff.w  Discr  D.eff  Up-lo",
                             "       Answer  Key   Marked      Top   Bottom  Text", "everyone right",
                             "Selected: since 2000", "\n9А  ", "Shape of the ratings: skewness "},
                            {"<th>Facility</th>", "<th colspan=\"2\">Top third</th>", "1. Ответ 1",
                             "Cronbach&#39;s alpha", "how consistently the questions measure the same"},
                            {"Лёгкость", "пропущен", "Альфа"},
                            ":122: 3 fields where a row has 33; line left out\n"},
                           {"ru_RU.UTF-8",
                            "ru",
                            {"Запись Попыт. Среднее  Лёгк.    СО  Угад.  З.вес  Ф.вес  Дискр  Эфф.д  Вр-нз",
                             "        Ответ Ключ  Выбрали     Верх      Низ  Текст", "все ответили верно",
                             "Итоговая оценка: среднее ", "Отбор: с 2000", "прочитано 120 строк, 1 строка",
                             "Форма распределения"},
                            {"<th>Лёгкость</th>", "<th colspan=\"2\">Верхняя треть</th>", "1. Ответ 1",
                             "Альфа Кронбаха", "дискриминация: корреляция балла"},
                            {"Question", "Mean", "Tests", "Answer", "answer", "everyone", "Facility", "rows",
                             "Selected", "alpha"},
                            ":122: 3 поля, а в строке журнала их 33; строка пропущена\n"}}) {
        TeacherLanguage language(c.locale);
        if (!language.available()) {
            std::cout << c.locale << " is missing and cannot be made here: not tried\n";
            continue;
        }
        std::ostringstream table, page, csv, err;
        // The filter is there to make the output name it: both cases expect the line that says
        // "since 2000" in their language.
        StatsRequest request{dir.path(), {.since = "2000"}};
        // One row left out is enough for status 1, though the table is written all the same and
        // checked below.
        EXPECT_EQ(runStatistics(request, table, err), 1);
        // Looked at before the next two runs, because they write to the same stream.
        EXPECT_TRUE(err.str().ends_with(c.leftOut)) << err.str();
        request.format = StatsFormat::html;
        runStatistics(request, page, err);
        request.format = StatsFormat::csv;
        runStatistics(request, csv, err);

        std::istringstream lines(table.str());
        for (std::string line; std::getline(lines, line);) EXPECT_LE(columnsOf(line), 80u) << line;
        for (const char* text : c.tableHolds) EXPECT_NE(table.str().find(text), std::string::npos) << text;
        EXPECT_TRUE(page.str().starts_with("<!DOCTYPE html>\n<html lang=\"" + std::string(c.lang) + "\">\n"));
        for (const char* text : c.pageHolds) EXPECT_NE(page.str().find(text), std::string::npos) << text;
        for (const char* text : c.notShown) {
            EXPECT_EQ(table.str().find(text), std::string::npos) << c.locale << ": " << text;
            EXPECT_EQ(page.str().find(text), std::string::npos) << c.locale << ": " << text;
        }
        EXPECT_TRUE(csv.str().starts_with("section,topic_file,topic_title,group,bin,record,")) << csv.str();
        EXPECT_NE(csv.str().find("\r\nquestion,11.QZ,"), std::string::npos);
    }
}

TEST(StatsFigures, TextOfFiguresAndColumns) {
    // 41.25 is exact in binary, so this is a true tie, and it goes to the even digit: 41.2, not
    // 41.3.
    EXPECT_EQ(figureText(41.25), "41.2");
    // A small negative value that rounds to zero must lose its sign too.
    EXPECT_EQ(figureText(-0.04), "0.0");
    EXPECT_EQ(figureText(-2.0, ','), "-2,0");
    EXPECT_EQ(figureText(std::nullopt), "");
    EXPECT_EQ(fitColumns("АБВГД", 3), "АБВ");
    EXPECT_EQ(columnsOf("АБВ x"), 5u);
    // Two blanks are added although the letter already takes two bytes; padding by bytes would add
    // only one.
    EXPECT_EQ(padColumns("Я", 3), "Я  ");
}

}  // namespace
}  // namespace testoria
