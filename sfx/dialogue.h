// How SFX.exe talks with the person who runs it: on a console, the question
// on standard error with the answer read from standard input and every
// message a "CAPTION: TEXT" line; started on Windows without a console of
// its own (from Explorer, which gives a console program a fresh console),
// with message boxes, since nobody reads that console.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class CSfxDialogue {
public:
    virtual ~CSfxDialogue() = default;
    // Asks a yes/no question; anything but a clear yes is a no.
    virtual bool AskYesNo(const std::string& question, const std::string& caption) = 0;
    // Tells a result or an error; returns once the person has seen it (a
    // box is dismissed, a line printed).
    virtual void Tell(const std::string& text, const std::string& caption) = 0;
    // Whether messages go to boxes rather than to the console.
    virtual bool UsesBoxes() const = 0;
    // Where the job's progress goes: standard output on a console, nowhere
    // when nobody reads the console.
    virtual std::FILE* ProgressStream() = 0;
};

// The console dialogue, on stdin and stderr.
std::unique_ptr<CSfxDialogue> MakeConsoleDialogue();

// The dialogue for the way this process was started.
std::unique_ptr<CSfxDialogue> MakeDialogueForStart();
