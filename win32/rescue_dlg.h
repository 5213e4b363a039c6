// The rescue window on Win32: the disk map of a running rescue, its status
// line, and at its end the report with Resume and Close; or an image and
// its map opened to look at.  It hosts CRescueDlgLogic, which holds the
// logic; this class is only the window, its timer and its buttons.
//
// It is a modeless top-level window owned by the main dialog: the job runs
// elsewhere and feeds it through the listener Start returns, and timer
// kTickTimer drains that feed kTickMs apart, so the window never blocks.
// The message loop that runs it passes messages through
// PreTranslateMessage, which gives it the dialog keys (Tab, Alt+letter,
// Escape).  During a rescue Close reads "&Stop": it asks the rescue to stop
// (keeping everything read) and the window stays for the report; closing
// the window asks the same and hides it.  Use it on one thread.
#pragma once

#include "dialog/rescue_dlg_logic.h"
#include "win32/controls/disk_map_ctrl.h"

#include <windows.h>

#include <functional>
#include <string>

class CRescueDlg {
public:
    // Control numbers, for the tests' driver too.
    static constexpr int kIdResume = 1101;
    static constexpr int kIdClose = IDCANCEL;
    static constexpr int kIdMap = 1102;
    static constexpr int kIdReport = 1103;
    static constexpr int kIdStatus = 1104;
    static constexpr int kIdSector = 1105;
    static constexpr UINT_PTR kTickTimer = 1;
    static constexpr UINT kTickMs = 100;

    CRescueDlg();
    ~CRescueDlg();
    CRescueDlg(const CRescueDlg&) = delete;
    CRescueDlg& operator=(const CRescueDlg&) = delete;

    // Makes the window, hidden, owned by `owner` (may be null).  False when
    // it cannot.
    bool Create(HWND owner);
    HWND Handle() const { return m_hWnd; }
    void Show();

    // See CRescueDlgLogic::Open; the window shows the map and its report.
    bool OpenMap(const std::string& imagePath, const std::string& mapPath, std::string& error);
    // A rescue starts; give the returned listener to the job.
    RescueMapListener& Start(const std::string& imagePath, const std::string& mapPath,
                             const DiskGeometry& geometry, const RescueMap& start);
    // A rescue starts whose disk the job will tell; give the returned
    // listener to the job.
    RescueMapListener& StartLive(const std::string& imagePath, const std::string& mapPath);
    // The rescue's job has ended (see CRescueDlgLogic::Ended).
    void Ended(bool complete, const std::string& report);

    // Resume pressed: continue the rescue of this image from this map.
    std::function<void(const std::string& imagePath, const std::string& mapPath)> onResume;
    // Stop pressed, or the window closed, while a rescue runs.
    std::function<void()> onStop;

    // True when the message was the window's dialog key and is handled.
    bool PreTranslateMessage(MSG& message);

    const CRescueDlgLogic& Logic() const { return m_logic; }
    const CDiskMapCtrl& Map() const { return m_map; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateChildren();
    void LayOut();
    void ShowLogic();
    void OnCommand(int id);

    HWND m_hWnd = nullptr;
    HFONT m_font = nullptr;
    CRescueDlgLogic m_logic;
    CDiskMapCtrl m_map;
    HWND m_report = nullptr;
    HWND m_status = nullptr;
    HWND m_sector = nullptr;
    HWND m_resume = nullptr;
    HWND m_close = nullptr;
};
