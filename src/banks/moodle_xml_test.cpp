/*
 * Checks the Moodle XML reader and writer, and the HTML conversion that turns marked-up texts into
 * plain lines. Small builders put a bank together as a string, the reader turns it into a Bank,
 * and the shown() helpers flatten questions and notes into one-line strings to compare with the
 * expected ones. Two tests are given over to XML the reader has to stop in, to see that the
 * questions before that point are kept. The writer is tested by searching its text for fixed
 * pieces and by reading that text back.
 */
#include "banks/moodle_xml.h"

#include <gtest/gtest.h>

#include "banks/html_text.h"

namespace testoria {
namespace {

// Joins the text lines with "/" and marks right answers + and wrong ones -, so two lines with a
// right and b wrong give "line one/line two: +a -b". Line, kind, category and layout stay out of
// the string: a comparison through it says nothing about them.
std::string shown(const BankQuestion& q) {
    std::string out;
    for (std::size_t i = 0; i < q.text.size(); ++i) out += (i ? "/" : "") + q.text[i];
    out += ":";
    for (const auto& a : q.answers) out += std::string(" ") + (a.correct ? "+" : "-") + a.text;
    return out;
}

// The line comes first, so an expected "3 error ..." pins the place and the severity together with
// the wording.
std::string shown(const BankNote& n) {
    return std::to_string(n.line) + (n.error ? " error " : " warning ") + n.what;
}

std::string quiz(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + body + "</quiz>\n";
}

// Text and answers go in as raw XML, so the caller escapes them or wraps them in CDATA. `extra`
// carries the single element; left empty, the reader must fall back on its default. The closing
// line end puts the next question on a new line.
std::string multichoice(const std::string& text, const std::string& answers, const std::string& extra = "") {
    return "<question type=\"multichoice\"><questiontext format=\"html\"><text>" + text +
           "</text></questiontext>" + extra + answers + "</question>\n";
}

// The fraction is a string put in unchecked, so that a value Moodle refuses, such as 33, can be
// written too.
std::string answer(const char* fraction, const std::string& text, const char* format = "html") {
    return std::string("<answer fraction=\"") + fraction + "\" format=\"" + format + "\"><text>" + text +
           "</text></answer>";
}

TEST(MoodleXml, QuestionsAnswersAndNotes) {
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> questions;
        std::vector<std::string> notes;  // each the start of a note's text
        // Cases that leave this out expect a bank without a title.
        std::string title = {};
    };
    const std::string twoAnswers = answer("100", "a") + answer("0", "b");
    // The double space and the indent must survive, since plain_text is not squeezed as HTML is.
    const std::string plainText =
        "<question type=\"multichoice\"><questiontext format=\"plain_text\"><text>if (a  &lt; b)\n"
        "    return;</text></questiontext>";
    // The escaped tags make the reader treat this text as HTML, yet its line end must still part
    // two lines; in format "html" a line end is only a space.
    const std::string autoFormat =
        "<question type=\"multichoice\"><questiontext format=\"moodle_auto_format\"><text>line one\nline "
        "&lt;b&gt;two&lt;/b&gt;</text></questiontext>";
    std::string formats = plainText;
    formats += twoAnswers;
    formats += "</question>\n";
    formats += autoFormat;
    formats += twoAnswers;
    formats += "</question>\n";
    for (const auto& c : std::vector<Case>{
             {"CdataAndEntities",
              quiz(multichoice("<![CDATA[<p>&laquo;Ёлка&raquo; &mdash; &#8212; &amp; x&nbsp;y</p>]]>",
                               answer("100", "&lt;b&gt;a&lt;/b&gt; &amp;amp;") + answer("0", "b"))),
              {"«Ёлка» — — & x\u00a0y: +a & -b"},
              {}},
             {"SingleIsTheDefaultAndTakesTheFullCredit",
              quiz(multichoice("Q", answer("100", "a") + answer("50", "half") + answer("0", "b"))),
              {"Q: +a -half -b"},
              {"3 warning the answer \"half\" is worth 50% in Moodle, but the station has no partial credit "
               "and "
               "counts it wrong: a student who picks it scores -33%"}},
             {"MultipleTakesEveryPositiveFraction",
              quiz(multichoice("Q", answer("50", "a") + answer("50", "b") + answer("-100", "c"),
                               "<single>false</single>")),
              {"Q: +a +b -c"},
              {}},
             {"FractionsThatDoNotMakeTheWholeMoodleRefuses",
              quiz(multichoice("Q", answer("100", "a") + answer("100", "b") + answer("-50", "c"),
                               "<single>false</single>") +
                   multichoice("Q", answer("50", "a") + answer("50", "b") + answer("-50", "c"))),
              {},
              {"3 error the weights of the right answers add up to 200%, not 100%",
               "4 error no answer of the question is worth 100% (the most is 50%)"}},
             {"FractionsMoodleRefuses",
              quiz(multichoice("Q", answer("33", "a") + answer("67", "b"), "<single>false</single>") +
                   multichoice("Good", twoAnswers)),
              {"Good: +a -b"},
              {"3 error the fraction \"33\" is not one of Moodle's grades"}},
             {"TrueFalseBecomesTwoAnswers",
              quiz("<question type=\"truefalse\"><questiontext><text>Земля круглая?</text></questiontext>" +
                   answer("100", "true", "moodle_auto_format") + answer("0", "false", "moodle_auto_format") +
                   "</question>\n<question "
                   "type=\"truefalse\"><questiontext><text>Flat?</text></questiontext>" +
                   answer("0", "true") + answer("100", "false") + "</question>\n"),
              {"Земля круглая?: +Верно -Неверно", "Flat?: -True +False"},
              {}},
             {"CategoriesSetTheTitle",
              quiz("<question type=\"category\"><category><text>$course$/top/Физика/Оптика</text></category>"
                   "</question>\n" +
                   multichoice("Q", twoAnswers)),
              {"Q: +a -b"},
              {},
              "Оптика"},
             {"FormatsOfTheText",
              quiz(formats),
              {"if (a  < b)/    return;: +a -b", "line one/line two: +a -b"},
              {}},
             {"OtherKindsSkippedAtTheirLines",
              quiz("<question type=\"shortanswer\"/>\n<question type=\"matching\"/>\n<question "
                   "type=\"essay\"/>\n"
                   "<question type=\"cloze\"/>\n<question type=\"ddwtos\"/>\n"),
              {},
              {"3 warning a question of the kind short answer", "4 warning a question of the kind matching",
               "5 warning a question of the kind essay", "6 warning a question of the kind embedded answers",
               "7 warning a question of the kind \"ddwtos\""}},
             {"OneAnswerAndNoneRight",
              quiz(multichoice("Q", answer("100", "a")) +
                   multichoice("Q", answer("0", "a") + answer("0", "b"))),
              {},
              {"3 error a multiple choice question with one answer",
               "4 error no answer of the question is worth"}},
             {"NotMoodleXml",
              "<html><body/></html>",
              {},
              {"1 error the XML is broken here (a Moodle XML file"}},
         }) {
        Bank bank = readMoodleXml(c.xml);
        std::vector<std::string> questions;
        for (const auto& q : bank.questions) questions.push_back(shown(q));
        EXPECT_EQ(questions, c.questions) << c.name;
        EXPECT_EQ(bank.title, c.title) << c.name;
        // The loop below indexes both lists by the same i, so a different number of notes must end
        // the test here.
        ASSERT_EQ(bank.notes.size(), c.notes.size())
            << c.name << ": " << (bank.notes.empty() ? "" : shown(bank.notes[0]));
        // Only the start is compared, which lets a case leave out the rest of a long message.
        for (std::size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_TRUE(shown(bank.notes[i]).starts_with(c.notes[i]))
                << c.name << ": " << shown(bank.notes[i]);
    }
}

TEST(MoodleXml, QuestionsBeforeABreakInTheFileAreKept) {
    std::string good = multichoice("Good", answer("100", "a") + answer("0", "b"));
    std::string body;
    for (int i = 0; i < 2000; ++i) body += good;
    // The question and its text are still open when the closing quiz tag comes, which is a
    // mismatched tag and a fatal error in XML.
    Bank bank = readMoodleXml(quiz(body + "<question type=\"multichoice\"><questiontext>\n"));
    // A lower bound, not 2000: the test does not demand that the questions nearest the break come
    // through.
    EXPECT_GE(bank.questions.size(), 1000u);
    // back() on an empty vector is undefined, so the test stops here if there are no notes.
    ASSERT_FALSE(bank.notes.empty());
    EXPECT_TRUE(bank.notes.back().error);
    EXPECT_TRUE(shown(bank.notes.back()).find("error the XML is broken here") != std::string::npos)
        << shown(bank.notes.back());
}

TEST(MoodleXml, ATextBeyondTheReadersBoundIsNamedWithItsLine) {
    // A picture of some megabytes kept in a question (base64 in <file>) is
    // such a text: the reader stops there, and says where and why.
    std::string good = multichoice("Good", answer("100", "a") + answer("0", "b"));
    std::string picture;
    // One byte more than the 10000000 the message names, the smallest text that goes over the
    // bound.
    picture.resize(10'000'001, 'A');
    std::string huge =
        "<question type=\"multichoice\">\n<questiontext format=\"html\"><text>Q</text>\n<file>" + picture +
        "</file></questiontext></question>\n";
    Bank bank = readMoodleXml(quiz(good + huge + good));
    // Only the question before the huge one arrives; the good one after it is lost, because
    // reading does not resume past the bound.
    EXPECT_EQ(bank.questions.size(), 1u);
    ASSERT_EQ(bank.notes.size(), 1u);
    EXPECT_TRUE(bank.notes[0].error);
    EXPECT_GT(bank.notes[0].line, 0);
    EXPECT_NE(bank.notes[0].what.find("is longer than the XML reader takes, 10000000 bytes"),
              std::string::npos)
        << bank.notes[0].what;
}

TEST(MoodleXml, WrittenAsMoodleReadsItAndReadBackAsTheSameQuestions) {
    Bank bank;
    bank.title = "Кинематика / движение";
    BankQuestion one;
    // The angle brackets, ampersand and quotes need escaping in XML, and the second line checks
    // that line ends survive the trip.
    one.text = {"Что <это> & \"то\"?", "вторая строка"};
    one.answers = {{"да", true}, {"нет", false}};
    BankQuestion many;
    many.text = {"Какие?"};
    many.answers = {{"a", true}, {"b", true}, {"c", false}};
    bank.questions = {one, many};
    XmlText xml = writeMoodleXml(bank, "11.QZ");
    EXPECT_EQ(xml.questions, 2);
    // A slash parts the levels of a Moodle category, so one inside the title is doubled; otherwise
    // the title would read back as "движение" alone.
    EXPECT_NE(xml.text.find("<text>$course$/top/Кинематика // движение</text>"), std::string::npos)
        << xml.text;
    EXPECT_NE(xml.text.find("<single>false</single>"), std::string::npos);
    // Two right answers share 100, giving 50 each; the single wrong one takes the whole -100.
    EXPECT_NE(xml.text.find("<answer fraction=\"50\" format=\"plain_text\">"), std::string::npos);
    EXPECT_NE(xml.text.find("<answer fraction=\"-100\" format=\"plain_text\">"), std::string::npos);
    EXPECT_NE(xml.text.find("Что &lt;это&gt; &amp;"), std::string::npos) << xml.text;
    Bank again = readMoodleXml(xml.text);
    EXPECT_EQ(again.title, bank.title);
    ASSERT_EQ(again.questions.size(), 2u);
    // Equal as shown() prints them: text, answers and correctness, not the layout or the category.
    EXPECT_EQ(shown(again.questions[0]), shown(one));
    EXPECT_EQ(shown(again.questions[1]), shown(many));
    // What the writer produces must pass the reader's own checks without a warning.
    EXPECT_TRUE(again.notes.empty());
}

TEST(HtmlText, PlainLinesAsAStudentReadsThem) {
    struct Case {
        const char* html;
        std::vector<std::string> lines;
        int images;
    };
    for (const auto& c : std::vector<Case>{
             {"<p>One  <b>bold</b>\n word</p><p>Two</p>", {"One bold word", "Two"}, 0},
             {"a<br>b<br/>c", {"a", "b", "c"}, 0},
             {"<ul><li>x</li><li>y</li></ul>", {"x", "y"}, 0},
             {"&laquo;&raquo;&mdash;&ndash;&#8212;&#x2014;&hellip;&nbsp;&copy;", {"«»—–——…\u00a0©"}, 0},
             {"<pre>  code\n    more</pre>", {"  code", "    more"}, 0},
             {"see <img src=\"x.png\" alt=\"a logo\"> and <img src=\"y.png\">", {"see [a logo] and"}, 2},
             {"<script>alert(1)</script><style>p{}</style>text", {"text"}, 0},
             {"unclosed <b>tag & stray < sign", {"unclosed tag & stray < sign"}, 0},
             {"", {}, 0},
         }) {
        // Starts at -1, a count no case expects, so a call that fails to set it shows up even
        // where 0 images are expected.
        int images = -1;
        EXPECT_EQ(plainLinesOfHtml(c.html, &images), c.lines) << c.html;
        EXPECT_EQ(images, c.images) << c.html;
    }
    EXPECT_TRUE(looksLikeHtml("a <b>b</b>"));
    EXPECT_TRUE(looksLikeHtml("&laquo;x"));
    // A "<" before a space opens no tag, and an "&" without a closing semicolon is no entity, so
    // ordinary text with such signs must not be taken for HTML.
    EXPECT_FALSE(looksLikeHtml("a < b & c"));
    EXPECT_FALSE(looksLikeHtml("R&D department"));
}

}  // namespace
}  // namespace testoria
