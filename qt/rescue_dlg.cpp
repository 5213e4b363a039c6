/*
 * Builds the rescue window around CRescueDlgLogic. The logic draws on the disk map only through
 * two callbacks given at construction. OpenMap, Start, StartLive and Ended each forward to the
 * logic and then copy its title, status, report and button states into the widgets through
 * ShowLogic. Start and StartLive run a timer whose ticks let the logic take in the job's feed and
 * refresh the status line, and Ended stops it. While the logic is watching, the Stop button and
 * reject turn into stopRequested.
 */
#include "qt/rescue_dlg.h"

#include "qt/controls/disk_map_ctrl.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>

CRescueDlg::CRescueDlg(QWidget* parent)
    : QDialog(parent),
      m_logic([this](const DiskShape& shape) { m_map->SetShape(shape); },
              [this](int sector, CellState state) { m_map->SetState(sector, state); }),
      m_map(new CDiskMapCtrl(this)),
      m_status(new QLabel(this)),
      m_sector(new QLabel(this)),
      m_report(new QPlainTextEdit(this)),
      m_resume(new QPushButton(tr("&Resume"), this)),
      m_close(new QPushButton(tr("&Close"), this))
{
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_map->SetSectorNamer([this](int sector) { return m_logic.OwnerOf(sector); });
    // The mouse and the map's keyboard focus write the same line, so whichever moved last is
    // shown.
    connect(m_map, &CDiskMapCtrl::hoveredSectorChanged, this,
            [this](int, const QString& text) { m_sector->setText(text); });
    connect(m_map, &CDiskMapCtrl::focusedSectorChanged, this,
            [this](int, const QString& text) { m_sector->setText(text); });
    m_report->setReadOnly(true);
    // Wrapped to the window's width, a hash broken anywhere if it must be:
    // nothing of the report lies out of sight.
    m_report->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_report->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetrics metrics(font());
    // For example, an average character of 7 pixels gives a report at least 196 pixels wide.
    m_report->setMinimumWidth(metrics.averageCharWidth() * kReportMinimumChars);
    m_sector->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long status or file name wraps; it never widens the window.
    for (QLabel* line : {m_status, m_sector}) {
        line->setWordWrap(true);
        // An ignored horizontal policy keeps the labels' text width out of the layout's width, so
        // the text wraps instead.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_resume);
    buttons->addWidget(m_close);
    auto* side = new QVBoxLayout;
    side->addWidget(m_report, 1);
    side->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(m_map, 1);
    // Equal stretch factors split any extra width evenly between the map and the report column.
    body->addLayout(side, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body, 1);
    all->addWidget(m_status);
    all->addWidget(m_sector);

    connect(m_resume, &QPushButton::clicked, this, [this] {
        emit resumeRequested(QString::fromStdString(m_logic.ImagePath()),
                             QString::fromStdString(m_logic.MapPath()));
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        // A press while watching is a Stop. The button is disabled so a second press cannot ask
        // again, and ShowLogic enables it once the mode has left Watching.
        if (m_logic.GetMode() != CRescueDlgLogic::Mode::Watching) {
            close();
            return;
        }
        // Stop keeps the window, which shows the report once the job ends.
        m_close->setEnabled(false);
        emit stopRequested();
    });
    // The texts are in place before FitScreen reads sizeHint.
    ShowLogic();
    FitScreen();
}

void CRescueDlg::FitScreen()
{
    // Wide enough for the report's longest lines (the hash) beside the
    // picture, as far as the screen allows: the window and its frame stay
    // within the screen's free area at any scale.
    const QFontMetrics metrics(font());
    // With 7-pixel characters and 16-pixel lines, the wanted size is at least 1050 by 480 pixels.
    const QSize wanted =
        sizeHint().expandedTo(QSize(metrics.averageCharWidth() * kReportChars, metrics.height() * 30));
    // Before the window is shown it may have no screen, so the primary screen is used; with no
    // screen at all the wanted size is taken unbounded.
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr) {
        resize(wanted);
        return;
    }
    // A free area of 1920 by 1040 gives room for 1728 by 936, and boundedTo keeps the smaller
    // value in each direction.
    const QSize room = shown->availableGeometry().size() * kScreenShare;
    resize(wanted.boundedTo(room));
}

bool CRescueDlg::OpenMap(const std::string& imagePath, const std::string& mapPath, std::string& error)
{
    // A failed open returns without touching the widgets.
    if (!m_logic.Open(imagePath, mapPath, error))
        return false;
    ShowLogic();
    return true;
}

RescueMapListener& CRescueDlg::Start(const std::string& imagePath, const std::string& mapPath,
                                     const DiskGeometry& geometry, const RescueMap& start)
{
    RescueMapListener& listener = m_logic.Start(imagePath, mapPath, geometry, start);
    // Ten ticks a second at kRedrawMs of 100; starting again restarts a running timer.
    m_tick.start(kRedrawMs, this);
    ShowLogic();
    return listener;
}

RescueMapListener& CRescueDlg::StartLive(const std::string& imagePath, const std::string& mapPath)
{
    RescueMapListener& listener = m_logic.StartLive(imagePath, mapPath);
    m_tick.start(kRedrawMs, this);
    ShowLogic();
    return listener;
}

void CRescueDlg::Ended(bool complete, const std::string& report)
{
    // The timer stops first, so no tick reaches the logic after it has ended.
    m_tick.stop();
    m_logic.Ended(complete, report);
    ShowLogic();
}

QString CRescueDlg::StatusText() const
{
    return m_status->text();
}

QString CRescueDlg::ReportText() const
{
    return m_report->toPlainText();
}

QString CRescueDlg::SectorText() const
{
    return m_sector->text();
}

void CRescueDlg::ShowLogic()
{
    setWindowTitle(QString::fromStdString(m_logic.Title()));
    m_status->setText(QString::fromStdString(m_logic.StatusText()));
    const QString report = QString::fromStdString(m_logic.ReportText());
    // Setting the same text again would reset the report's scroll position and selection.
    if (m_report->toPlainText() != report)
        m_report->setPlainText(report);
    m_resume->setEnabled(m_logic.CanResume());
    const bool watching = m_logic.GetMode() == CRescueDlgLogic::Mode::Watching;
    m_close->setText(watching ? tr("&Stop") : tr("&Close"));
    if (!watching)
        m_close->setEnabled(true);
}

void CRescueDlg::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() != m_tick.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    // A tick refreshes only the status line; the title, report and buttons change through
    // ShowLogic.
    m_logic.Tick();
    m_status->setText(QString::fromStdString(m_logic.StatusText()));
}

// Escape, the title bar's close and Close all end here.
void CRescueDlg::reject()
{
    if (m_logic.GetMode() == CRescueDlgLogic::Mode::Watching)
        emit stopRequested();
    QDialog::reject();
}
