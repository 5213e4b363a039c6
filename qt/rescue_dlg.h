// The rescue window in Qt: the disk map of a running rescue, its status
// line, and at its end the report with Resume and Close; or an image and
// its map opened to look at.  It hosts CRescueDlgLogic, which holds the
// logic; this class is only the window, its timer and its buttons.
//
// The window never blocks: the job runs elsewhere and feeds it through the
// listener Start returns; a timer drains that feed kRedrawMs apart.
// During a rescue the Close button reads Stop: it asks for the rescue to
// stop (stopRequested), which keeps everything read so far, and the window
// stays for the report; closing the window asks the same and goes.  The
// window fits its screen at any scale: the report wraps, and the status
// lines wrap rather than widen it.  Use it on the user-interface thread.
#pragma once

#include "dialog/rescue_dlg_logic.h"

#include <QBasicTimer>
#include <QDialog>

class CDiskMapCtrl;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CRescueDlg : public QDialog {
    Q_OBJECT

public:
    explicit CRescueDlg(QWidget* parent = nullptr);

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

    const CRescueDlgLogic& Logic() const { return m_logic; }
    CDiskMapCtrl* Map() const { return m_map; }
    QPushButton* ResumeButton() const { return m_resume; }
    QPushButton* CloseButton() const { return m_close; }
    QString StatusText() const;
    QString ReportText() const;
    // The line naming the sector under the mouse or the map's focus cell.
    QString SectorText() const;

    static constexpr int kRedrawMs = 100;
    // The report's width, in characters, where the screen has room: its
    // longest lines unwrapped; and the least it wraps to.
    static constexpr int kReportChars = 150;
    static constexpr int kReportMinimumChars = 28;
    // The part of the screen's free area the window takes at most, leaving
    // room for the window manager's frame.
    static constexpr double kScreenShare = 0.9;

signals:
    // Resume pressed: continue the rescue of this image from its map.
    void resumeRequested(const QString& imagePath, const QString& mapPath);
    // Closed while a rescue runs: stop it, keeping what was read.
    void stopRequested();

protected:
    void timerEvent(QTimerEvent* event) override;
    void reject() override;

private:
    void ShowLogic();
    // Sizes the window for its report, within the screen.
    void FitScreen();

    CRescueDlgLogic m_logic;
    CDiskMapCtrl* m_map;
    QLabel* m_status;
    QLabel* m_sector;
    QPlainTextEdit* m_report;
    QPushButton* m_resume;
    QPushButton* m_close;
    QBasicTimer m_tick;
};
