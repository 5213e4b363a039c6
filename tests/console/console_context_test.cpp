#include "console/console_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// The bytes a context wrote into a scratch stream.
class CapturedStream {
public:
    CapturedStream() : m_file(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(m_file); }
    std::FILE* get() const { return m_file; }

    std::string Bytes() const
    {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string bytes;
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file))
            bytes += static_cast<char>(c);
        return bytes;
    }

private:
    std::FILE* m_file;
};

// What a person sees on a terminal after `bytes`: the rows, trailing spaces
// trimmed.  "\r" goes back to the row's start, "\n" to the next row, "\033[K"
// erases to the row's end; any other byte is shown where the cursor is, so
// that an erase code a console does not know stays visible.
std::vector<std::string> ScreenAfter(const std::string& bytes)
{
    std::vector<std::string> rows(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.compare(i, 3, "\033[K") == 0) {
            rows.back().resize(std::min(rows.back().size(), column));
            i += 2;
        } else if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            rows.emplace_back();
            column = 0;
        } else {
            if (rows.back().size() <= column)
                rows.back().resize(column + 1, ' ');
            rows.back()[column++] = bytes[i];
        }
    }
    for (std::string& row : rows)
        row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

const std::string kBusyBar = "[             busy             ]";
const std::string kFullBar = "[##############################]";

// A read that ends in compression: a long progress line, then a shorter
// one, then the end of the job's output.
void ReadThenCompress(CConsoleJobContext& context)
{
    context.SetProgressRange(0, 2880);
    context.SetStatus("Reseting Drive.");
    context.SetStatus("Reading Floppy [1440 KB 100%]");
    context.SetProgressPos(2880);
    context.SetStatus("Compressing Image ...");
    context.SetBusy(true);
    context.FinishOutput();
}

class RedrawnLine : public testing::TestWithParam<ProgressOutput> {};

TEST_P(RedrawnLine, ShowsOnlyTheLatestStatusWithNothingLeftOfLongerOnes)
{
    CapturedStream progress, messages;
    CConsoleJobContext context(progress.get(), messages.get(), GetParam());
    ReadThenCompress(context);
    EXPECT_EQ(ScreenAfter(progress.Bytes()),
              (std::vector<std::string>{"Compressing Image ... " + kBusyBar, ""}));
}

INSTANTIATE_TEST_SUITE_P(Outputs, RedrawnLine,
                         testing::Values(ProgressOutput::EraseCodes, ProgressOutput::Overwrite),
                         [](const auto& info) {
                             return info.param == ProgressOutput::EraseCodes ? "eraseCodes"
                                                                             : "overwrite";
                         });

TEST(OverwrittenLine, CarriesNoEscapeCode)
{
    CapturedStream progress, messages;
    CConsoleJobContext context(progress.get(), messages.get(), ProgressOutput::Overwrite);
    ReadThenCompress(context);
    EXPECT_EQ(progress.Bytes().find('\033'), std::string::npos) << progress.Bytes();
}

TEST(Lines, PrintEveryNewStatusOnceAndNoBar)
{
    CapturedStream progress, messages;
    CConsoleJobContext context(progress.get(), messages.get(), ProgressOutput::Lines);
    ReadThenCompress(context);
    context.SetStatus("Compressing Image ...");
    EXPECT_EQ(progress.Bytes(),
              "Reseting Drive.\nReading Floppy [1440 KB 100%]\nCompressing Image ...\n");
}

// A message ends the progress line first, so that it starts on a row of
// its own, and the next progress starts a fresh line.
TEST_P(RedrawnLine, MessageEndsTheLine)
{
    CapturedStream progress;
    CConsoleJobContext context(progress.get(), progress.get(), GetParam());
    context.SetProgressRange(0, 2880);
    context.SetStatus("Reading Floppy [1440 KB 100%]");
    context.SetProgressPos(2880);
    context.ShowMessage("Image creation successful.", "Done");
    context.SetStatus("Next");
    context.FinishOutput();
    EXPECT_EQ(ScreenAfter(progress.Bytes()),
              (std::vector<std::string>{"Reading Floppy [1440 KB 100%] " + kFullBar,
                                        "Done: Image creation successful.",
                                        "Next " + kFullBar, ""}));
}
}  // namespace
