// Draws the shaded progress bar and the image button in their states into
// one PNG, for people to look at:  controls_gallery OUTPUT.png
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
#include "qt/controls/image_button.h"
#include "qt/controls/shaded_progress_ctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {
// One labelled picture for the sheet; the vector's order is the order in which the cells are
// filled, row by row.
struct Shot {
    QString label;
    QImage image;
};

// Spins the event loop for the given time, at most 5 ms per pass, so timers and window activation
// can run between grabs.
void Wait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Sends a move with no button held straight to the widget at its centre, so it works even for a
// widget that is not shown.
void Hover(QWidget& widget)
{
    const QPoint centre = widget.rect().center();
    QMouseEvent move(QEvent::MouseMove, centre, widget.mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// A bare Leave event, sent directly, is how the hover state is ended here.
void Unhover(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

// The icon id is the only thing that differs between the Start and Cancel buttons; the rest
// matches the job-button setup in image_button_test.cpp.
void ConfigureJobButton(CImageButton& button, int icon)
{
    button.LoadIconPair(static_cast<unsigned>(icon), IB_OUT_GRAY);
    button.ShiftStateColor(IB_COLOR_BK_HOT, 0, true);
    button.SetHoverBorder(false, true);
    button.UseBalloonTips();
    button.SetTipText("Start/Stop Making Image from Floppy", true);
}

void ConfigureHomepage(CImageButton& button)
{
    button.LoadIconPair(134, 0);
    button.ShiftStateColor(IB_COLOR_BK_HOT, 50, true);
    button.SetHoverBorder(true, true);
    button.SetImageLayout(IB_LAYOUT_IMAGE_TOP, true);
    button.SetLinkUrl("https://example.org/");
}

// Grabs a button at rest, hot, pressed and disabled.
void ShootButtonStates(std::vector<Shot>& shots, CImageButton& button, const QString& name)
{
    // The order matters: the pressed shot is taken while still hovered, and hover is ended before
    // disabling, so the disabled picture is not also hot. Enabled is restored so later steps get a
    // usable button.
    shots.push_back({name + " at rest", button.grab().toImage()});
    Hover(button);
    shots.push_back({name + " hot", button.grab().toImage()});
    button.setDown(true);
    shots.push_back({name + " pressed", button.grab().toImage()});
    button.setDown(false);
    Unhover(button);
    button.setEnabled(false);
    shots.push_back({name + " disabled", button.grab().toImage()});
    button.setEnabled(true);
}

QImage Compose(const std::vector<Shot>& shots, const QPalette& palette)
{
    // Every cell is 270 px wide and 150 px high. Rows are rounded up: the 28 shots taken in `main`
    // give (28+3)/4 = 7 rows, so the sheet is 1080×1050.
    constexpr int kColumns = 4;
    constexpr int kCell = 270;
    constexpr int kRowHeight = 150;
    const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * kRowHeight, QImage::Format_RGB32);
    sheet.fill(palette.color(QPalette::Window));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Each cell has a 10 px margin, with the label baseline 12 px below its top and the
        // picture 22 px below.
        const int x = static_cast<int>(i % kColumns) * kCell + 10;
        const int y = static_cast<int>(i / kColumns) * kRowHeight + 10;
        painter.setPen(Qt::black);
        painter.drawText(x, y + 12, shots[i].label);
        painter.drawImage(x, y + 22, shots[i].image);
    }
    return sheet;
}
}  // namespace

int main(int argc, char** argv)
{
    // `QApplication` removes the Qt options it recognises from `argc`/`argv`, so the argument
    // count is checked only after it has been built.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: controls_gallery OUTPUT.png\n");
        return 2;
    }
    QWidget window;
    window.resize(900, 700);
    std::vector<Shot> shots;

    // `grab()` renders the bar even though the window is not yet shown, so the three fixed
    // positions need no event loop.
    CShadedProgressCtrl bar(&window);
    bar.setGeometry(10, 10, 245, 20);
    bar.setRange(0, 2880);
    for (int position : {0, 1000, 2880}) {
        bar.setValue(position);
        shots.push_back({QStringLiteral("bar %1 of 2880").arg(position), bar.grab().toImage()});
    }
    // The window is shown before busy mode starts. The second busy shot waits 180 ms and labels
    // itself with whatever phase the bar reached by then.
    window.show();
    bar.SetIndeterminate(1);
    shots.push_back({QStringLiteral("busy, phase 0"), bar.grab().toImage()});
    Wait(180);
    shots.push_back({QStringLiteral("busy, phase %1").arg(bar.Phase()), bar.grab().toImage()});
    bar.SetIndeterminate(0);

    CShadedProgressCtrl vertical(&window);
    vertical.setOrientation(Qt::Vertical);
    vertical.setGeometry(300, 10, 24, 110);
    vertical.setRange(0, 100);
    vertical.setValue(60);
    shots.push_back({QStringLiteral("vertical 60%"), vertical.grab().toImage()});
    vertical.setValue(2);
    shots.push_back({QStringLiteral("vertical 2% (small)"), vertical.grab().toImage()});
    vertical.SetIndeterminate(1);
    shots.push_back({QStringLiteral("vertical busy"), vertical.grab().toImage()});
    vertical.SetIndeterminate(0);

    CImageButton start(QStringLiteral("&Start"), &window);
    start.setGeometry(10, 100, 75, 25);
    ConfigureJobButton(start, 129);
    ShootButtonStates(shots, start, QStringLiteral("Start"));

    CImageButton cancel(QStringLiteral("Cancel"), &window);
    cancel.setGeometry(10, 140, 75, 25);
    ConfigureJobButton(cancel, 130);
    shots.push_back({QStringLiteral("Cancel at rest"), cancel.grab().toImage()});

    CImageButton homepage(QStringLiteral("Homepage"), &window);
    homepage.setGeometry(10, 180, 87, 59);
    ConfigureHomepage(homepage);
    ShootButtonStates(shots, homepage, QStringLiteral("Homepage"));

    CImageButton threeD(QStringLiteral("W&rite"), &window);
    threeD.setGeometry(10, 260, 100, 40);
    threeD.LoadIconPair(131, IB_OUT_DARK);
    threeD.SetFlatLook(false, true);
    ShootButtonStates(shots, threeD, QStringLiteral("3-D"));
    // Without this `show()` the button could not take focus. The loop then waits up to 100 × 10 ms
    // for the window to become active before focusing it.
    threeD.show();  // made after the window was shown, so still hidden
    window.activateWindow();
    for (int tries = 0; tries < 100 && !window.isActiveWindow(); ++tries)
        Wait(10);
    threeD.setFocus();
    Wait(20);
    shots.push_back({QStringLiteral("3-D focused"), threeD.grab().toImage()});

    // Built as an auto check box, so `SetChecked` draws it in its checked state.
    CImageButton checked(QStringLiteral("Checked"), &window, kButtonTypeAutoCheckBox);
    checked.setGeometry(10, 320, 100, 40);
    checked.LoadIconPair(132, IB_OUT_GRAY);
    checked.SetChecked(1, true);
    shots.push_back({QStringLiteral("check mode, checked"), checked.grab().toImage()});

    CImageButton wrapped(QStringLiteral("A caption that wraps"), &window);
    wrapped.setGeometry(10, 380, 120, 50);
    wrapped.LoadIconPair(128, 32, 32, 0, 0, 0);
    shots.push_back({QStringLiteral("wrapped caption"), wrapped.grab().toImage()});

    // Every layout value 0 to 3 gets its own button at the same place. Each one is grabbed while
    // hot and then destroyed at the end of its iteration, before the next one exists.
    for (std::uint8_t layout = 0; layout < 4; ++layout) {
        CImageButton laidOut(QStringLiteral("Layout"), &window);
        laidOut.setGeometry(150, 380, 110, 50);
        laidOut.LoadIconPair(131, 0);
        laidOut.SetImageLayout(layout, true);
        Hover(laidOut);
        shots.push_back({QStringLiteral("layout %1, hot").arg(layout), laidOut.grab().toImage()});
    }

    // Qt picks the file format from the name's extension. A failed save returns 1, while a wrong
    // argument count returns 2.
    if (!Compose(shots, window.palette()).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "controls_gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
