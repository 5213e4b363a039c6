// The Win32 rescue window checked from inside, under Wine on a virtual X
// display: an image and its map open to look at (picture, status, report,
// the file under the mouse), and a rescue fed from another thread that the
// keyboard stops, the keys going through the window's own message loop.
// Prints one line per failure and exits 1 when there was any.
//
// Usage: rescue_window_check [--picture-pause MS]
//   --picture-pause MS: hold each state of the window MS milliseconds
//   (for a screenshot of the display).
#include "win32/rescue_dlg.h"
#include "win32/controls/win32_bridge.h"
#include "rescue/map_file.h"
#include "tests/support/fat_test_disk.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
// Counted by Check and never reset; main turns any nonzero count into exit status 1.
int g_failures = 0;
// Set only by --picture-pause; while it stays zero, Hold returns at once and the run is not
// slowed.
int g_pauseMs = 0;

// A failed check prints its line and counts, but the test goes on, so one run reports every
// failing check rather than stopping at the first.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        ++g_failures;
    }
}

// Runs the window's messages for `ms` milliseconds, as the main dialog's
// loop does.
void Pump(CRescueDlg& window, DWORD ms)
{
    const DWORD start = GetTickCount();
    // The unsigned subtraction stays correct when GetTickCount wraps past zero.
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A message the window's PreTranslateMessage takes is not translated or dispatched
            // again, so the dialog keys it handles act once.
            if (window.PreTranslateMessage(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // The short sleep between drains keeps the loop from spinning, so a Pump can last a few
        // milliseconds longer than asked.
        Sleep(5);
    }
}

std::string TextOf(HWND window)
{
    // One byte more than the length leaves room for the terminator; the resize then cuts the
    // string to the count GetWindowTextA actually copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string ItemText(CRescueDlg& window, int id)
{
    return TextOf(GetDlgItem(window.Handle(), id));
}

// The colour shown at the middle of a sector's cell, as on the screen.
ColorRef ShownColor(CRescueDlg& window, int sector)
{
    const Rect cell = window.Map().Painter().CellRect(sector);
    // A one-pixel rectangle at the cell's centre: a cell spanning x 10 to 20 gives the column 15
    // to 16.
    const RECT middle{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2,
                      (cell.left + cell.right) / 2 + 1, (cell.top + cell.bottom) / 2 + 1};
    const std::optional<PixelImage> pixels = CaptureClientPixels(window.Map().Handle(), middle);
    // A failed capture yields kInvalidColor, which matches no state, so WaitForCell keeps waiting
    // instead of passing.
    return pixels ? pixels->ColorAt(0, 0) : kInvalidColor;
}

// Waits up to ten seconds for a cell to show a state.
bool WaitForCell(CRescueDlg& window, int sector, CellState state)
{
    const ColorRef wanted = window.Map().Painter().ColorOf(state);
    // 200 rounds of a 50 ms Pump make the ten seconds, plus the time each capture takes.
    for (int i = 0; i < 200; ++i) {
        if (ShownColor(window, sector) == wanted)
            return true;
        Pump(window, 50);
    }
    return false;
}

std::string TempPath(const char* name)
{
    char directory[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, directory);
    // GetTempPathA ends the folder with a backslash, so the name is appended directly.
    return std::string(directory) + name;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write; true only when every byte was written and the
    // close succeeded.
    return std::fclose(file) == 0 && written;
}

RescueMap FinishedBut(std::initializer_list<int> bad, RescuePhase phase)
{
    // 2880 sectors, as the 80 cylinders, 2 heads and 18 sectors a track used by the rescue test.
    RescueMap map(2880);
    for (int n = 0; n < 2880; ++n)
        map.SetState(n, SectorState::Finished);
    for (const int n : bad)
        map.SetState(n, SectorState::Bad);
    map.SetPosition(phase, 1, 0);
    return map;
}

void Hold(CRescueDlg& window)
{
    if (g_pauseMs > 0)
        Pump(window, static_cast<DWORD>(g_pauseMs));
}

void AnExistingMapOpens(const std::string& image)
{
    std::string error;
    // Two bad sectors out of 2880 give the status "2878 of 2880 sectors rescued, 2 not" checked
    // below.
    Check(WriteMapFile(image + ".map", FinishedBut({kReadmeLastSector, 500}, RescuePhase::Finished),
                       {"mirvel-cli read --rescue rescued.img", "2026-12-17 09:00:00"}, error),
          "map written: " + error);
    CRescueDlg window;
    Check(window.Create(nullptr), "the window is made");
    Check(window.OpenMap(image, "", error), "the map opens: " + error);
    window.Show();
    Check(WaitForCell(window, 500, CellState::Unreadable), "sector 500 shown unreadable");
    Check(ShownColor(window, 499) == window.Map().Painter().ColorOf(CellState::Read),
          "sector 499 shown read");
    Check(TextOf(window.Handle()) == "Rescue map - rescued.img", "title: " + TextOf(window.Handle()));
    Check(ItemText(window, CRescueDlg::kIdStatus) == "2878 of 2880 sectors rescued, 2 not",
          "status: " + ItemText(window, CRescueDlg::kIdStatus));
    const std::string report = ItemText(window, CRescueDlg::kIdReport);
    // With 36 sectors a cylinder and 18 a track, sector 500 is cylinder 13 (500 / 36), remainder
    // 32, head 1 (32 / 18) and sector 15 (32 % 18 + 1).
    Check(report.find("sector 500 (cylinder 13, head 1, sector 15)") != std::string::npos,
          "report names sector 500: " + report);
    Check(report.find("damaged file /README.TXT") != std::string::npos, "report names the file");
    Check(IsWindowEnabled(GetDlgItem(window.Handle(), CRescueDlg::kIdResume)) != FALSE,
          "Resume is offered");

    const Rect cell = window.Map().Painter().CellRect(kReadmeLastSector);
    // The point lies one pixel inside the cell's top-left corner, so it falls in that cell and no
    // neighbour; sector 34 works out as cylinder 0, head 1, sector 17.
    PostMessageA(window.Map().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 1, cell.top + 1));
    Pump(window, 200);
    Check(ItemText(window, CRescueDlg::kIdSector) ==
              "Sector 34: cylinder 0, head 1, sector 17 (bad: unreadable) - /README.TXT",
          "the sector under the mouse: " + ItemText(window, CRescueDlg::kIdSector));
    Hold(window);

    // The whole window, its frame included, lies within the work area.
    RECT work{};
    RECT frame{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window.Handle(), &frame);
    Check(frame.right - frame.left <= work.right - work.left &&
              frame.bottom - frame.top <= work.bottom - work.top,
          "the window fits the work area");
    // The report wraps: it has no sideways scroll to hide a line's end.
    Check((GetWindowLongA(GetDlgItem(window.Handle(), CRescueDlg::kIdReport), GWL_STYLE) & WS_HSCROLL) == 0,
          "the report wraps its lines");

    // Tab reaches the map; the arrow keys move its focus cell, and the
    // status line names the sector, its place and its state.
    const HWND map = window.Map().Handle();
    // At most six Tabs, stopping as soon as the map has the focus.
    for (int tab = 0; tab < 6 && GetFocus() != map; ++tab) {
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        Pump(window, 100);
    }
    Check(GetFocus() == map, "Tab reaches the map");
    // The first arrow key picks the first sector.
    for (const WPARAM key : {VK_RIGHT, VK_RIGHT, VK_DOWN}) {
        PostMessageA(map, WM_KEYDOWN, key, 1);
        Pump(window, 100);
    }
    Check(window.Map().FocusedSector() == 37,
          "Right and Down move the focus cell to sector 37: " + std::to_string(window.Map().FocusedSector()));
    Check(ItemText(window, CRescueDlg::kIdSector) == "Sector 37: cylinder 1, head 0, sector 2 (rescued)",
          "the focus cell's sector: " + ItemText(window, CRescueDlg::kIdSector));
    const Rect focused = window.Map().Painter().CellRect(37);
    // The pixel just above and left of the cell, where a frame drawn in the text colour would lie.
    const std::optional<PixelImage> corner = CaptureClientPixels(
        map, RECT{focused.left - 1, focused.top - 1, focused.left, focused.top});
    Check(corner && corner->ColorAt(0, 0) == window.Map().Painter().Colors().text,
          "the focus cell is framed");

    std::string resumedImage;
    window.onResume = [&](const std::string& path, const std::string&) { resumedImage = path; };
    // Alt+R, as the keyboard sends it.
    PostMessageA(GetFocus(), WM_SYSKEYDOWN, 'R', 1 << 29);
    PostMessageA(GetFocus(), WM_SYSCHAR, 'r', 1 << 29);
    Pump(window, 300);
    Check(resumedImage == image, "Alt+R asks to resume " + image + ", got '" + resumedImage + "'");
}

void ARescueRunsAndTheKeyboardStopsIt(const std::string& image)
{
    CRescueDlg window;
    Check(window.Create(nullptr), "the window is made");
    RescueMap map(2880);
    const DiskGeometry geometry(80, 2, 18);
    // The listener Start returns is attached before the feeding thread begins, so every state the
    // thread sets reaches the window.
    map.SetListener(&window.Start(image, "", geometry, map));
    window.Show();
    // Shared by onStop, run on this thread from the message loop, and the job thread, which checks
    // it before each track; hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> stops{0};
    window.onStop = [&] {
        ++stops;
        stop = true;
    };
    std::thread job([&] {
        // 160 tracks of 18 sectors fill the 2880; track 3 (sectors 54 to 71) is left NonTrimmed.
        // The later tracks are slow, taking 60 ms each, so the rescue is still running when Escape
        // is sent.
        for (int track = 0; track < 160 && !stop; ++track) {
            map.SetPosition(RescuePhase::Copying, 1, track * 18);
            for (int n = track * 18; n < (track + 1) * 18; ++n)
                map.SetState(n, track == 3 ? SectorState::NonTrimmed : SectorState::Finished);
            Sleep(track < 60 ? 5 : 60);
        }
    });
    Check(WaitForCell(window, 3 * 18, CellState::Failed), "a failed track shown waiting");
    Check(WaitForCell(window, 0, CellState::Read), "the first track shown read");
    Check(ItemText(window, CRescueDlg::kIdStatus).find("Reading whole tracks") == 0,
          "status: " + ItemText(window, CRescueDlg::kIdStatus));
    Check(ItemText(window, IDCANCEL) == "&Stop", "Close reads Stop during a rescue");
    Hold(window);
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    Pump(window, 300);
    // Joined only after the Pump has delivered Escape and onStop has set the flag; otherwise the
    // loop would run on through its slow tracks.
    job.join();
    // Detached before the map file is written and the rescue ended, so the finished thread's map
    // no longer notifies the window.
    map.SetListener(nullptr);
    Check(stops == 1, "Escape asks the rescue to stop once");
    Check(IsWindowVisible(window.Handle()) != FALSE, "the window stays for the report");

    std::string error;
    // Written before Ended, whose report is then checked to name this map file.
    WriteMapFile(image + ".map", map, {"mirvel", "2026-12-17 09:00:00"}, error);
    window.Ended(false, "");
    Pump(window, 200);
    Check(ItemText(window, IDCANCEL) == "&Close", "Close again after the end");
    Check(ItemText(window, CRescueDlg::kIdReport).find("Map: " + image + ".map") != std::string::npos,
          "the report names the map");
    Hold(window);
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    Pump(window, 300);
    // After the end Escape hides the window without calling onStop again, which the unchanged
    // count of one confirms.
    Check(IsWindowVisible(window.Handle()) == FALSE, "Escape closes the window after the end");
    Check(stops == 1, "closing after the end stops nothing");
}
}  // namespace

int main(int argc, char** argv)
{
    // Only the exact form with two arguments sets the pause; anything else runs without pauses.
    if (argc == 3 && std::strcmp(argv[1], "--picture-pause") == 0)
        g_pauseMs = std::atoi(argv[2]);
    const std::string image = TempPath("rescued.img");
    Check(WriteFile(image, FatTestDisk()), "image written");
    AnExistingMapOpens(image);
    ARescueRunsAndTheKeyboardStopsIt(image);
    // Both tests leave their map at image + ".map", removed here with the image.
    DeleteFileA(image.c_str());
    DeleteFileA((image + ".map").c_str());
    std::printf(g_failures == 0 ? "rescue window: all checks passed\n" : "rescue window: %d failures\n",
                g_failures);
    return g_failures == 0 ? 0 : 1;
}
