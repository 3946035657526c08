/*
 * Feeds small broken packages to ParseText and checks how each one is refused. The text is given
 * in memory, so the file name is just a label that has to come back in the ParseError. Each case
 * pairs a text with the line and the part of the message expected, and one loop checks the error's
 * fields as well as its printed form.
 */
#include <gtest/gtest.h>

#include "uikit/package/PackageModel.h"

using uikit::pkg::ParseError;
using uikit::pkg::ParseText;

TEST(PackageFormat, MalformedPackagesNameFileLineAndWhat)
{
    struct Case {
        const char* text;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"<package id=\"a1\" name=\"P\">\n<component id=\"c\" name=\"C\" size=\"1,1\">\n<text name=\"t\" fontSize=\"big\"/>\n</component></package>",
         3, "not a number"},
        {"<package id=\"a1\" name=\"P\">\n<image id=\"i\" name=\"I\"/>\n</package>", 2, "positive size"},
        {"<package id=\"a1\" name=\"P\">\n\n<component id=\"c\" name=\"C\" size=\"1,1\">\n<wobble/>\n</component></package>", 4,
         "unknown element <wobble>"},
        {"<package id=\"a1\" name=\"P\">\n<component id=\"c\" name=\"C\" size=\"1,1\">\n<graph name=\"g\"><gear type=\"display\" controller=\"x\" pages=\"0\"/></graph>\n</component></package>",
         3, "controller \"x\""},
        {"<package id=\"a1\" name=\"P\">\n<component id=\"c\" name=\"C\" size=\"1,1\">\n<component name=\"k\" src=\"Nope\"/>\n</component></package>",
         3, "\"Nope\" is no item"},
        {"<package id=\"a1\" name=\"P\">\n<component id=\"c\" name=\"C\" size=\"1,1\">\n<transition name=\"T\">\n<item type=\"xy\" tween=\"1\" from=\"0,0\" to=\"1\"/>\n</transition></component></package>",
         4, "malformed"},
        {"<package id=\"a1\" name=\"P\">\n<component id=\"c\" name=\"C\" size=\"1,1\">\n<graph name=\"g\" colour=\"#fff\"/>\n</component></package>",
         3, "no attribute \"colour\""},
        {"<package id=\"a1\" name=\"P\">\n<component id=\"c\" name=\"C\" size=\"1,1\"\n</package>", 3, "malformed XML"},
        {"<package id=\"A-1\" name=\"P\"/>", 1, "lower-case"},
        {"<package id=\"a1\" name=\"P\">\n<image id=\"i\" name=\"I\" size=\"1,1\"/>\n<image id=\"i\" name=\"J\" size=\"1,1\"/>\n</package>", 3,
         "used twice"},
    };
    for (auto& c : cases) {
        try {
            ParseText(c.text, "ui/P.xml");
            // Reached only when no exception was thrown, that is, when the parser took the broken
            // text.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ParseError& e) {
            EXPECT_EQ(e.file, "ui/P.xml");
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
            // The message has to start with file and line, for example "ui/P.xml:3: ", not merely
            // contain them.
            EXPECT_EQ(std::string(e.what()).rfind("ui/P.xml:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
        }
    }
}
