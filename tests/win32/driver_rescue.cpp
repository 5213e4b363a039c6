// Rescues from the dialog: by keyboard alone, offered after a read error,
// resumed from a map, and the close box mid-rescue; the rescue window's
// report and picture.
#include "dialog_driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
// Waits for the rescue window to show and then for its rescue to end (its
// report in place, Stop back to Close); returns the window, or nullptr.
HWND WaitForRescueEnd(Session& session)
{
    HWND window = nullptr;
    if (!WaitUntil([&] { return (window = FindRescueWindow(session.Process().Id())) != nullptr; })) {
        Fail("no rescue window appeared; title \"%s\", status \"%s\"", TextOf(session.Dialog()).c_str(),
             session.Text(kStatus).c_str());
        return nullptr;
    }
    if (GetWindow(window, GW_OWNER) != session.Dialog())
        Fail("the rescue window is not owned by the dialog");
    HWND report = GetDlgItem(window, kRescueReport);
    if (!WaitUntil([&] { return LongTextOf(report).rfind("Rescued ", 0) == 0 &&
                                TextOf(GetDlgItem(window, kRescueClose)) == "&Close"; })) {
        Fail("the rescue did not end: its report says \"%s\"", LongTextOf(report).c_str());
        return nullptr;
    }
    return window;
}

// The sector numbers a report lists as not rescued ("  sector N (...").
std::vector<int> SectorsListed(const std::string& report)
{
    std::vector<int> sectors;
    const std::string mark = "\n  sector ";
    for (std::size_t at = report.find(mark); at != std::string::npos; at = report.find(mark, at + 1))
        sectors.push_back(std::atoi(report.c_str() + at + mark.size()));
    return sectors;
}

// What a window shows on the screen, 0x00RRGGBB a pixel, row by row: the
// window must be on top.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

ScreenPicture Capture(HWND window)
{
    ScreenPicture picture;
    RECT client{};
    GetClientRect(window, &client);
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // From the screen itself: another process's window keeps its pixels to
    // itself.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, picture.width, picture.height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        picture.pixels.assign(first, first + picture.width * picture.height);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// The middles of the areas of one colour in the picture, each area its
// pixels that touch (a cell, or the legend's swatch).
std::vector<POINT> AreasOfColor(const ScreenPicture& picture, std::uint32_t color)
{
    std::vector<POINT> middles;
    std::vector<bool> seen(picture.pixels.size(), false);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * picture.width + x);
            if (seen[at] || (picture.pixels[at] & 0xFFFFFF) != color)
                continue;
            LONG left = x, right = x, top = y, bottom = y;
            std::vector<POINT> todo{{x, y}};
            seen[at] = true;
            while (!todo.empty()) {
                const POINT p = todo.back();
                todo.pop_back();
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
                for (const POINT n : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1},
                                      POINT{p.x, p.y - 1}}) {
                    if (n.x < 0 || n.y < 0 || n.x >= picture.width || n.y >= picture.height)
                        continue;
                    const std::size_t next = static_cast<std::size_t>(n.y * picture.width + n.x);
                    if (!seen[next] && (picture.pixels[next] & 0xFFFFFF) == color) {
                        seen[next] = true;
                        todo.push_back(n);
                    }
                }
            }
            middles.push_back({(left + right) / 2, (top + bottom) / 2});
        }
    return middles;
}

// The sector the window names with the mouse at a point of its map ("Sector
// N: ..." under the picture); -1 where it names none.  The mouse goes
// away from the picture first, so that a name still there from before is
// not taken; a move the window system did not pass on is tried again, a
// pixel over.
int SectorUnderMouse(HWND window, HWND map, POINT point)
{
    HWND line = GetDlgItem(window, kRescueSector);
    for (int attempt = 0; attempt < 3; ++attempt) {
        POINT away{attempt, attempt};
        ClientToScreen(map, &away);
        SetCursorPos(away.x, away.y);
        if (!WaitUntil([line] { return TextOf(line).rfind("Sector ", 0) != 0; }, 1000))
            continue;
        POINT on{point.x + attempt % 2, point.y};
        ClientToScreen(map, &on);
        SetCursorPos(on.x, on.y);
        if (WaitUntil([line] { return TextOf(line).rfind("Sector ", 0) == 0; }, 1500))
            return std::atoi(TextOf(line).c_str() + 7);
    }
    return -1;
}

// Every cell drawn as unreadable, found on the screen and named by the
// window under the mouse, is a sector the report lists, and every listed
// sector is drawn so: the picture shows the damage where the map says.
void ExpectPictureShowsTheListedSectors(HWND window, const std::string& report)
{
    std::vector<int> listed = SectorsListed(report);
    HWND map = GetDlgItem(window, kRescueMap);
    SetForegroundWindow(window);
    Sleep(500);
    constexpr std::uint32_t kUnreadable = 0xD22323;  // the picture's red, RGB(210, 35, 35)
    std::vector<int> drawn;
    const ScreenPicture picture = Capture(map);
    for (const POINT middle : AreasOfColor(picture, kUnreadable)) {
        const int sector = SectorUnderMouse(window, map, middle);
        if (sector >= 0)  // else the legend's swatch
            drawn.push_back(sector);
    }
    POINT away{0, 0};
    ClientToScreen(map, &away);
    SetCursorPos(away.x, away.y);
    std::sort(listed.begin(), listed.end());
    std::sort(drawn.begin(), drawn.end());
    if (drawn != listed) {
        std::string text;
        for (const int n : drawn)
            text += " " + std::to_string(n);
        Fail("the picture shows as unreadable the sectors%s, not the %zu the report lists", text.c_str(),
             listed.size());
    }
}

// The ended rescue's window reports `rescued` of the disk's sectors and the
// map beside image, its picture shows the sectors not rescued where the
// report lists them, and it holds the keyboard; Escape closes it, and the
// dialog is idle with the keyboard on Rescue.
void ExpectRescueReport(Session& session, HWND window, const std::string& image, const std::string& rescued)
{
    const std::string report = LongTextOf(GetDlgItem(window, kRescueReport));
    Note(("report: " + report).c_str());
    if (report.rfind("Rescued " + rescued + " of 2,880 sectors", 0) != 0)
        Fail("the report begins \"%s\", wanted \"Rescued %s of 2,880 sectors\"",
             report.substr(0, report.find('\n')).c_str(), rescued.c_str());
    if (report.find("Map: " + FullPath(image) + ".map") == std::string::npos)
        Fail("the report does not name the map %s.map", FullPath(image).c_str());
    ExpectPictureShowsTheListedSectors(window, report);
    HWND focus = nullptr;
    if (!WaitUntil([&] { return IsChild(window, focus = session.FocusedWindow()) != FALSE; }, 10000)) {
        Fail("the ended rescue's window does not have the keyboard");
        return;
    }
    PostKey(focus, VK_ESCAPE);
    if (!WaitUntil([window] { return IsWindowVisible(window) == FALSE; }, 10000))
        Fail("Escape did not close the rescue window");
    session.ExpectIdle("after the rescue");
    session.ExpectFocus(kRescue, "after the rescue");
}

// While the question before a resume is asked, and after its No, the
// rescue window shows the image's map as it is, to look at: no rescue
// runs in it.
void ExpectMapShown(Session& session, const std::string& image)
{
    HWND window = FindRescueWindow(session.Process().Id());
    if (window == nullptr) {
        Fail("the map of %s was not shown", image.c_str());
        return;
    }
    const std::string title = TextOf(window);
    const std::string status = TextOf(GetDlgItem(window, kRescueStatus));
    if (title != "Rescue map - " + image || status.find(" of 2880 sectors rescued, ") == std::string::npos ||
        TextOf(GetDlgItem(window, kRescueClose)) != "&Close")
        Fail("the window does not show the map: title \"%s\", status \"%s\"", title.c_str(),
             status.c_str());
}

}  // namespace

// A rescue by keyboard alone: Space on the Read group's Browse (where the
// keyboard starts), the path typed into the file dialog, Alt+U.  The
// script checks the image and its map.
int RescueByKeyboard(const std::string& program, const std::string& image)
{
    return WithDialog(program, [&](Session& session) {
        session.ExpectFocus(kBrowseSave, "at the start");
        PressKey(session, VK_SPACE);
        session.AnswerFileDialog(FullPath(image));
        session.ExpectText(kSavePath, FullPath(image), "the save path");
        session.ExpectFocus(kBrowseSave, "after Browse");
        PressKey(session, 'u', true);
        HWND window = WaitForRescueEnd(session);
        if (window == nullptr)
            return 1;
        ExpectRescueReport(session, window, image, "2,877");
        session.CloseWithDone();
        return 0;
    });
}

// Start on a damaged drive: the read stops at a bad sector and offers to
// go on as a rescue, with No as its default; Y answers Yes, and the rescue
// keeps the sectors read and goes on to the end of the disk.  No plain
// read's error follows.
int OfferYes(const std::string& program, const std::string& image)
{
    return WithDialog(program, [&](Session& session) {
        session.Browse(kBrowseSave, FullPath(image));
        PressKey(session, 's', true);
        HWND offer = session.WaitForBox(kErrorCaption);
        if (offer == nullptr)
            return 1;
        const std::string question = Session::BoxText(offer);
        if (question.find(kOfferQuestion) == std::string::npos)
            Fail("the offer of a rescue says \"%s\"", question.c_str());
        ExpectNoByDefault(offer, "the offer of a rescue");
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(offer, nullptr), &info);
        PostLetter(info.hwndFocus, 'y');
        if (!WaitUntil([offer] { return !IsWindow(offer); }))
            Fail("Y did not answer the offer");
        HWND window = WaitForRescueEnd(session);
        if (window == nullptr)
            return 1;
        if (FindDialogWindow(session.Process().Id(), kErrorCaption) != nullptr)
            Fail("the read's error box came after Yes");
        ExpectRescueReport(session, window, image, "2,877");
        session.CloseWithDone();
        return 0;
    });
}

// Rescue into an image whose map is there: the question says the rescue
// goes on from the map; the window shows the map; No (Enter, its default) starts nothing, Y resumes.
int ResumeRescue(const std::string& program, const std::string& image)
{
    return WithDialog(program, [&](Session& session) {
        session.Browse(kBrowseSave, FullPath(image));
        for (const char answer : {'n', 'y'}) {
            PressKey(session, 'u', true);
            HWND box = session.WaitForBox("Rescue");
            if (box == nullptr)
                return 1;
            const std::string question = Session::BoxText(box);
            if (question.find("Resume the rescue?") == std::string::npos ||
                question.find(FullPath(image) + ".map") == std::string::npos)
                Fail("the question before a resume says \"%s\"", question.c_str());
            ExpectNoByDefault(box, "the question before a resume");
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
            if (answer == 'n')
                PostKey(info.hwndFocus, VK_RETURN);
            else
                PostLetter(info.hwndFocus, 'y');
            if (!WaitUntil([box] { return !IsWindow(box); }))
                Fail("the question before a resume did not close");
            if (answer == 'n') {
                Sleep(1000);
                ExpectMapShown(session, image);
                session.ExpectIdle("after No to a resume");
            }
        }
        // The window leaves the map it showed for the rescue that goes on.
        if (!WaitUntil([&] {
                HWND shown = FindRescueWindow(session.Process().Id());
                return shown != nullptr && TextOf(shown).rfind("Rescue map - ", 0) != 0;
            }))
            Fail("Y to the question before a resume started no rescue");
        HWND window = WaitForRescueEnd(session);
        if (window == nullptr)
            return 1;
        ExpectRescueReport(session, window, image, "2,880");
        session.CloseWithDone();
        return 0;
    });
}

// The dialog's close box while a rescue waits for the drive: the rescue
// stops, keeping what it read (the script checks the image and map), and
// the dialog closes once it has ended.
int CloseDuringRescue(const std::string& program, const std::string& image, int sectors,
                      const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
        session.Browse(kBrowseSave, FullPath(image));
        PressKey(session, 'u', true);
        // The rescue window's status line counts the sectors rescued.
        const std::string reached = std::to_string(sectors) + " of 2880 sectors rescued";
        HWND window = nullptr;
        if (!WaitUntil([&] { return (window = FindRescueWindow(session.Process().Id())) != nullptr &&
                                    session.Text(kStart) == "Cancel" &&
                                    TextOf(GetDlgItem(window, kRescueStatus)).find(reached) != std::string::npos; })) {
            Fail("no rescue reached the stall after Alt+U: its status reads \"%s\"",
                 window != nullptr ? TextOf(GetDlgItem(window, kRescueStatus)).c_str() : "");
            Release(goFile);
            return 1;
        }
        session.ExpectEnabled({kRescue, IDOK, kBrowseSave}, false);
        if (!WaitUntil([&] { return session.FocusedWindow() == GetDlgItem(window, kRescueClose); }, 10000))
            Fail("the rescue window's Stop does not have the keyboard mid-rescue");
        PostMessageA(session.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
        Sleep(1000);
        if (!IsWindow(session.Dialog()) || !session.Process().Running())
            Fail("the dialog went away while its rescue was running");
        Release(goFile);
        session.ExpectBox("Alert!", "Operation Cancelled.");
        const long status = session.Process().WaitForExit();
        if (status != 0)
            Fail("the program did not end with status 0 after the rescue (%ld)", status);
        return 0;
    });
}

// A rescue started by keyboard on a drive that holds it up: the window is
// held mid-rescue until GO exists, then at its end until GO exists again
// (screenshots).
int HoldRescue(const std::string& program, const std::string& image, const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
        session.Browse(kBrowseSave, FullPath(image));
        PressKey(session, 'u', true);
        if (!WaitUntil([&] { return FindRescueWindow(session.Process().Id()) != nullptr; }))
            Fail("no rescue window appeared");
        Sleep(2000);
        Note("rescuing");
        // The drive holds every transfer past the stall while GO is missing.
        WaitUntil([&] { return GetFileAttributesA(goFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 600000);
        HWND window = WaitForRescueEnd(session);
        Note("ended");
        WaitForGo(goFile + ".end");
        if (window != nullptr)
            PostMessageA(window, WM_CLOSE, 0, 0);
        session.CloseWithDone();
        return 0;
    });
}
