/*
 * Asks and tells on a terminal: questions and messages go to standard error, answers come from
 * standard input, and progress goes to standard output.
 */
#include "sfx/dialogue.h"

#include <cstdio>
#include <iostream>

namespace {
class CConsoleDialogue : public CSfxDialogue {
public:
    bool AskYesNo(const std::string& question, const std::string&) override
    {
        std::fprintf(stderr, "%s [y/N] ", question.c_str());
        std::fflush(stderr);
        std::string answer;
        // End of input or a read error counts as no. Only the four exact spellings below are a
        // yes, so "YES" or " y" is a no.
        if (!std::getline(std::cin, answer))
            return false;
        return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
    }

    void Tell(const std::string& text, const std::string& caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    }

    bool UsesBoxes() const override { return false; }

    std::FILE* ProgressStream() override { return stdout; }
};
}  // namespace

std::unique_ptr<CSfxDialogue> MakeConsoleDialogue()
{
    return std::make_unique<CConsoleDialogue>();
}
