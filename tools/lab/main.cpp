// vossik-lab: judge, check, shift, schedule, solve, validate, tune and report boards and levels. Reads one
// JSON document on stdin, writes the answer on stdout; errors go to stderr with exit code 1.
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "Lab.h"
#include "engine/JsonDepth.h"

int main(int argc, char** argv)
{
    // Help goes to stdout in both cases, but a call without a command still counts as a failure
    // and returns 1.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::cout << lab::HelpText();
        return argc < 2 ? 1 : 0;
    }
    // Declared outside the try block because the handlers below name the command in their
    // messages.
    const std::string command = argv[1];
    try {
        const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        // The depth is checked on the raw text, before the parser builds nested values from it.
        if (jsondepth::TooDeep(input))
            throw lab::LabError("not a JSON request: nested more than " + std::to_string(jsondepth::kMaxDepth) +
                                " levels deep");
        // Empty input stands for an empty object, so a command can run without a request document.
        const lab::Json request = input.empty() ? lab::Json::object() : lab::Json::parse(input);
        lab::Json answer;
        if (command == "judge")
            answer = lab::Judge(request);
        else if (command == "check")
            answer = lab::Check(request);
        else if (command == "shift")
            answer = lab::Shift(request);
        else if (command == "schedule")
            answer = lab::Schedule(request);
        else if (command == "solve")
            answer = lab::Solve(request);
        else if (command == "validate")
            answer = lab::Validate(request);
        else if (command == "tune")
            answer = lab::Tune(request);
        else if (command == "report")
            answer = lab::Report(request);
        else
            throw lab::LabError("unknown command \"" + command + "\" (see --help)");
        // A string answer is printed as it is, without quotes or an added newline; other answers
        // are printed as indented JSON. Nothing is written before the command has returned, so a
        // command that throws leaves stdout empty.
        std::cout << (answer.is_string() ? answer.get<std::string>() : answer.dump(2) + "\n");
        return 0;
    } catch (const lab::Json::exception& e) {
        // This handler must come before the general one, since Json::exception derives from
        // std::exception. Wrong value types met inside a command end up here too.
        std::cerr << "vossik-lab " << command << ": not a JSON request: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "vossik-lab " << command << ": " << e.what() << "\n";
    }
    return 1;
}
