/*
 * Checks `CImageButton`'s hover, drawing, click, resource and focus behaviour. Each slot gets an
 * unshown 400×200 window holding a 100×60 `ProbeButton`. The URL opener is replaced with a
 * recorder, so link clicks are observed in `m_opened` instead of reaching a browser. Most hover
 * and click checks send synthetic events straight to the button, so they need no visible window.
 * Slots that depend on real input, popups or focus show and activate the window first. Drawing is
 * judged by exact pixels of `grab()` compared with palette colours.
 */
#include "qt/controls/image_button.h"

#include "qt/controls/qt_bridge.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// An image button that lets the tests see its hover state.
class ProbeButton : public CImageButton {
public:
    using CImageButton::CImageButton;
    // Exposes the base class's protected hover flag, since a hot flat button and a cold one may
    // otherwise differ only in pixels.
    bool Hot() const { return m_bHot; }
};

QImage Picture(QWidget& widget)
{
    return widget.grab().toImage();
}

// Converts through `FromQColor` so pixels compare directly with the `ColorRef` values the button's
// API returns.
ColorRef PixelAt(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

bool IsGray(ColorRef color)
{
    // Equal red, green and blue, the test for a greyed icon pixel.
    return RedOf(color) == GreenOf(color) && GreenOf(color) == BlueOf(color);
}

int CountPixels(const QImage& image, ColorRef color)
{
    // Counts exact matches only, so an anti-aliased shade of the colour does not count.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += PixelAt(image, x, y) == color;
    return count;
}

void SendMouseMove(QWidget& widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    // Delivered directly with `sendEvent`, bypassing the window system. `buttons` is the held
    // state, which lets a move with the left button down be simulated.
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint pos)
{
    // A release reports no button held; press and double-click report the left button held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The Start and Write buttons as the dialog configures them.
void ConfigureAsJobButton(CImageButton& button)
{
    button.LoadIconPair(129, IB_OUT_GRAY);
    button.ShiftStateColor(IB_COLOR_BK_HOT, 0, true);
    button.SetHoverBorder(false, true);
    button.UseBalloonTips();
    button.SetTipText("Start/Stop Making Image from Floppy", true);
}

std::unique_ptr<QMenu> CommandMenu()
{
    // The action data 7 and 8 is what `MenuCommand` carries, so the test can tell which entry was
    // chosen.
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("First"))->setData(7);
    menu->addAction(QStringLiteral("Second"))->setData(8);
    return menu;
}
}  // namespace

class ImageButtonTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        // Owned by the window, so `m_window.reset()` in `cleanup` also deletes it.
        m_button = new ProbeButton(QStringLiteral("Homepage"), m_window.get());
        m_button->setGeometry(20, 20, 100, 60);
        m_opened.clear();
        // `SetUrlOpener` returns the opener it replaces; it is kept so `cleanup` can restore it.
        // The recorder reports success unless a slot swaps it.
        m_previousOpener = CImageButton::SetUrlOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }

    void cleanup()
    {
        // The opener is restored before the window goes, so no later slot sees this recorder.
        CImageButton::SetUrlOpener(m_previousOpener);
        m_window.reset();
    }

    // --- hover

    void movingOverAFlatButtonMakesItHot()
    {
        // `QTest::mouseMove` goes through the window system and needs an exposed window, unlike
        // `SendMouseMove`.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QPalette palette = m_button->palette();
        QTest::mouseMove(m_button, QPoint(50, 30));
        QTRY_VERIFY(m_button->Hot());
        const QImage hot = Picture(*m_button);
        // A hot flat button with a hover border is drawn raised: Light at the top-left corner and
        // Dark at the bottom-right (99,59) of the 100×60 button.
        QCOMPARE(PixelAt(hot, 0, 0), FromQColor(palette.color(QPalette::Light)));
        QCOMPARE(PixelAt(hot, 99, 59), FromQColor(palette.color(QPalette::Dark)));
        QTest::mouseMove(m_window.get(), QPoint(300, 150));
        QTRY_VERIFY(!m_button->Hot());
        QCOMPARE(PixelAt(Picture(*m_button), 0, 0), FromQColor(palette.color(QPalette::Button)));
    }

    void leavingEndsHover()
    {
        SendMouseMove(*m_button, {10, 10});
        QVERIFY(m_button->Hot());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_button, &leave);
        QVERIFY(!m_button->Hot());
    }

    void heldLeftButtonDoesNotLight()
    {
        SendMouseMove(*m_button, {10, 10}, Qt::LeftButton);
        QVERIFY(!m_button->Hot());
    }

    void threeDButtonNeverGetsHot()
    {
        m_button->SetFlatLook(false, true);
        SendMouseMove(*m_button, {10, 10});
        QVERIFY(!m_button->Hot());
    }

    void inactiveApplicationLightsOnlyWhenTrackingInactive()
    {
        // The window was never shown, so the application has no active window. Hover then depends
        // only on `SetTrackWhenInactive`.
        QVERIFY(!QApplication::activeWindow());
        m_button->SetTrackWhenInactive(false);
        SendMouseMove(*m_button, {10, 10});
        QVERIFY(!m_button->Hot());
        m_button->SetTrackWhenInactive(true);
        SendMouseMove(*m_button, {10, 10});
        QVERIFY(m_button->Hot());
    }

    void deactivationEndsHover()
    {
        SendMouseMove(*m_button, {10, 10});
        QVERIFY(m_button->Hot());
        QEvent deactivated(QEvent::ActivationChange);
        QCoreApplication::sendEvent(m_button, &deactivated);
        QVERIFY(!m_button->Hot());
    }

    // --- pictures of the states

    void jobButtonShowsTheGreyIconAtRestAndTheColouredOneWhenHot()
    {
        m_button->setText(QString());
        ConfigureAsJobButton(*m_button);
        // A 32×32 icon centred in 100×60 starts at (34,14); the tick pixel at (14,17) in the icon
        // lands at (48,31).
        const QPoint tick(50 - 16 + 14, 30 - 16 + 17);  // a pixel of the green tick
        QVERIFY(IsGray(PixelAt(Picture(*m_button), tick.x(), tick.y())));
        SendMouseMove(*m_button, {10, 10});
        const ColorRef hot = PixelAt(Picture(*m_button), tick.x(), tick.y());
        // The hot icon is coloured: green must exceed red by more than 50.
        QVERIFY(GreenOf(hot) > RedOf(hot) + 50);
        // no hover border
        QCOMPARE(PixelAt(Picture(*m_button), 0, 0),
                 FromQColor(m_button->palette().color(QPalette::Button)));
    }

    void pressedFlatButtonWithHoverBorderIsSunken()
    {
        // Pressed without hover, the flat button is drawn sunken, the corners reversed from the
        // hot case.
        m_button->setDown(true);
        const QImage image = Picture(*m_button);
        QCOMPARE(PixelAt(image, 0, 0), FromQColor(m_button->palette().color(QPalette::Dark)));
        QCOMPARE(PixelAt(image, 99, 59), FromQColor(m_button->palette().color(QPalette::Light)));
    }

    void disabledCaptionHasAHighlightCopy()
    {
        // A custom foreground shows up in the enabled caption, and no Light pixels are drawn yet.
        // Disabled, the caption uses a Light copy and none of the custom colour.
        m_button->SetStateColor(IB_COLOR_FG_NORMAL, MakeRgb(0, 0, 200), false);
        const ColorRef light = FromQColor(m_button->palette().color(QPalette::Light));
        const QImage enabled = Picture(*m_button);
        QVERIFY(CountPixels(enabled, MakeRgb(0, 0, 200)) > 0);
        QCOMPARE(CountPixels(enabled, light), 0);
        m_button->setEnabled(false);
        const QImage disabled = Picture(*m_button);
        QVERIFY(CountPixels(disabled, light) > 0);
        // the state colours are not used
        QCOMPARE(CountPixels(disabled, MakeRgb(0, 0, 200)), 0);
    }

    // --- clicks

    void checkModeToggles()
    {
        // A stack child of the window; it is destroyed at the end of the slot, before the window.
        ProbeButton check(QStringLiteral("Check"), m_window.get(), kButtonTypeAutoCheckBox);
        check.setGeometry(150, 20, 80, 30);
        QTest::mouseClick(&check, Qt::LeftButton);
        QCOMPARE(check.GetChecked(), 1);
        QTest::mouseClick(&check, Qt::LeftButton);
        QCOMPARE(check.GetChecked(), 0);
    }

    void checkModeComesBeforeMenuAndLink()
    {
        ProbeButton check(QStringLiteral("Check"), m_window.get(), kButtonTypeAutoCheckBox);
        check.setGeometry(150, 20, 80, 30);
        bool notified = false;
        check.SetDropMenu(CommandMenu(), false);
        check.SetMenuNotify([&notified](QMenu&) { notified = true; });
        check.SetLinkUrl("https://example.org/");
        // Check mode takes the click: the box toggles, while the menu notifier and the link opener
        // are never called.
        QTest::mouseClick(&check, Qt::LeftButton);
        QCOMPARE(check.GetChecked(), 1);
        QVERIFY(!notified);
        QVERIFY(m_opened.isEmpty());
    }

    void menuDropsBelowTheButtonAndItsCommandFollowsTheClick()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QStringList order;
        connect(m_button, &QAbstractButton::clicked, this, [&order] { order << "owner"; });
        QSignalSpy commands(m_button, &CImageButton::MenuCommand);
        m_button->SetDropMenu(CommandMenu(), true);
        m_button->SetLinkUrl("https://example.org/");
        bool notifiedBeforeShown = false;
        m_button->SetMenuNotify([&](QMenu& menu) {
            notifiedBeforeShown = !menu.isVisible();
            order << "notify";
        });
        QPoint menuPlace;
        ColorRef cornerWhileOpen = 0;
        // The menu runs its own event loop inside `mouseClick`, so this zero-delay timer fires
        // while the popup is open. It records where the popup is and how the button looks, then
        // picks the first entry with Down and Return; the spy is expected to deliver its data, 7.
        QTimer::singleShot(0, this, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(popup);
            menuPlace = popup->pos();
            cornerWhileOpen = PixelAt(Picture(*m_button), 0, 0);
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        QTest::mouseClick(m_button, Qt::LeftButton);
        QVERIFY(notifiedBeforeShown);
        // The menu drops at the button's bottom-left, (0,60) in button coordinates.
        QCOMPARE(menuPlace, m_button->mapToGlobal(QPoint(0, 60)));
        // drawn pressed while the menu is open
        QCOMPARE(cornerWhileOpen, FromQColor(m_button->palette().color(QPalette::Dark)));
        // the command comes after the click
        QCOMPARE(commands.count(), 0);
        // The notifier runs before the owner's `clicked` handler. `MenuCommand` is not emitted
        // until later, so `QTRY_COMPARE` waits for it.
        QCOMPARE(order, (QStringList{"notify", "owner"}));
        QTRY_COMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), 7);
        QVERIFY2(m_opened.isEmpty(), "a button with a menu does not open its link");
        // Once the menu closes, the button no longer draws pressed.
        QVERIFY(PixelAt(Picture(*m_button), 0, 0) != cornerWhileOpen);
    }

    void linkOpensWithTheDesktopHandler()
    {
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QStringList order;
        connect(m_button, &QAbstractButton::clicked, this,
                [&order, this] { order << QString::number(m_opened.size()); });
        m_button->SetLinkUrl("https://example.org/mirvel");
        QTest::mouseClick(m_button, Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://example.org/mirvel")});
        // the owner's handler runs after the link opened
        QCOMPARE(order, QStringList{"1"});
        // a click gives the button the focus, as any push button
        QVERIFY(m_button->hasFocus());
    }

    void linkThatCannotOpenIsReported()
    {
        // An opener returning false makes the button emit `LinkFailed` with the URL. `QTRY` allows
        // that signal to arrive later, and the opener is still called exactly once.
        CImageButton::SetUrlOpener([this](const QUrl& url) {
            m_opened << url;
            return false;
        });
        QSignalSpy failed(m_button, &CImageButton::LinkFailed);
        m_button->SetLinkUrl("file:///nowhere/index.html");
        QTest::mouseClick(m_button, Qt::LeftButton);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUrl(), QUrl("file:///nowhere/index.html"));
        QCOMPARE(m_opened.size(), 1);
    }

    void doubleClickActsAsTwoClicks()
    {
        QSignalSpy clicks(m_button, &QAbstractButton::clicked);
        const QPoint at(10, 10);
        // Press, release, double-click, release: the double-click press counts as a second click,
        // giving two.
        SendMouse(*m_button, QEvent::MouseButtonPress, at);
        SendMouse(*m_button, QEvent::MouseButtonRelease, at);
        SendMouse(*m_button, QEvent::MouseButtonDblClick, at);
        SendMouse(*m_button, QEvent::MouseButtonRelease, at);
        QCOMPARE(clicks.count(), 2);
    }

    // --- operations and their codes

    void iconsComeFromTheResourceTable()
    {
        // `FitToImage` resizes the button to its image: 32×32 from the two-argument load, 48×48
        // when the size is given.
        QCOMPARE(m_button->LoadIconPair(129, IB_OUT_GRAY), IB_OK);
        m_button->FitToImage();
        QCOMPARE(m_button->size(), QSize(32, 32));
        QCOMPARE(m_button->LoadIconPair(128, 48, 48, 0, 0, 0), IB_OK);
        m_button->FitToImage();
        QCOMPARE(m_button->size(), QSize(48, 48));
        m_button->resize(100, 60);
        // a missing icon is no error
        QCOMPARE(m_button->LoadIconPair(133, 0), IB_OK);
        m_button->FitToImage();
        // and leaves no image
        QCOMPARE(m_button->size(), QSize(100, 60));
    }

    void bitmapsComeFromTheResourceTable()
    {
        // The bitmap stored for id 300 is 4×2, so the fitted button is that size.
        QCOMPARE(m_button->LoadBitmapPair(300, MakeRgb(255, 0, 255), IB_OUT_GRAY, 0), IB_OK);
        m_button->FitToImage();
        QCOMPARE(m_button->size(), QSize(4, 2));
    }

    void hoverCursorByResourceId()
    {
        // Id 400 sets a bitmap cursor and id 0 removes it. A failed load of 401 returns
        // `IB_ERR_RESOURCE` and also drops the cursor that was set on the line before.
        QCOMPARE(m_button->SetHoverCursor(400, true), IB_OK);
        QCOMPARE(m_button->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(m_button->SetHoverCursor(0, true), IB_OK);
        QVERIFY(!m_button->testAttribute(Qt::WA_SetCursor));
        m_button->SetHoverCursor(400, false);
        QCOMPARE(m_button->SetHoverCursor(401, true), IB_ERR_RESOURCE);
        QVERIFY2(!m_button->testAttribute(Qt::WA_SetCursor), "the old cursor is gone");
    }

    void backgroundCaptureNeedsParentModeAndAPicture()
    {
        const QImage parent(400, 200, QImage::Format_RGB32);
        // Capture is refused with `IB_ERR_PARAM` before parent-background mode is on, and again
        // for a null picture once it is on.
        QCOMPARE(m_button->CaptureBackground(&parent), IB_ERR_PARAM);
        m_button->UseParentBackground(false);
        QCOMPARE(m_button->CaptureBackground(static_cast<const QImage*>(nullptr)), IB_ERR_PARAM);
        QImage filled(400, 200, QImage::Format_RGB32);
        filled.fill(QColor(10, 200, 30));
        QCOMPARE(m_button->CaptureBackground(&filled), IB_OK);
        // The captured picture is a single colour, so any pixel of the button's background shows
        // it.
        QCOMPARE(PixelAt(Picture(*m_button), 5, 5), MakeRgb(10, 200, 30));
    }

    void parentBackgroundIsTheParentsPixels()
    {
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, QColor(90, 20, 140));
        m_window->setPalette(palette);
        // With `autoFillBackground` the window paints its Window colour, which parent-background
        // mode then shows through the button; no `show()` is needed for `grab`.
        m_window->setAutoFillBackground(true);
        m_button->UseParentBackground(true);
        QCOMPARE(PixelAt(Picture(*m_button), 5, 5), MakeRgb(90, 20, 140));
    }

    void tooltipTextAndActivation()
    {
        // Activating a tip with no text leaves `toolTip()` empty. Deactivating hides the text
        // without losing it, and a null text changes nothing.
        m_button->ActivateTip(true);
        QVERIFY2(m_button->toolTip().isEmpty(), "no tip before it has a text");
        m_button->SetTipText("Start/Stop Writing Selected Image to Floppy", true);
        QCOMPARE(m_button->toolTip(), QStringLiteral("Start/Stop Writing Selected Image to Floppy"));
        m_button->ActivateTip(false);
        QVERIFY(m_button->toolTip().isEmpty());
        m_button->SetTipText(nullptr, true);
        QVERIFY2(m_button->toolTip().isEmpty(), "a null text does nothing at all");
        m_button->ActivateTip(true);
        QCOMPARE(m_button->toolTip(), QStringLiteral("Start/Stop Writing Selected Image to Floppy"));
    }

    void defaultButtonFollowsQt()
    {
        // `kButtonTypeDefaultPush` makes the button Qt's default button, and `IsDefaultButton`
        // follows later `setDefault` calls.
        ProbeButton done(QStringLiteral("&Done"), m_window.get(), kButtonTypeDefaultPush);
        QVERIFY(done.IsDefaultButton());
        QVERIFY(!m_button->IsDefaultButton());
        done.setDefault(false);
        QVERIFY(!done.IsDefaultButton());
    }

    void paletteChangeResetsTheStateColours()
    {
        // A shift of 50 moves the hot background away from the Button colour. Setting a new
        // palette resets it to that palette's Button colour, as the next check shows.
        m_button->ShiftStateColor(IB_COLOR_BK_HOT, 50, true);
        ColorRef color = 0;
        m_button->GetStateColor(IB_COLOR_BK_HOT, &color);
        QVERIFY(color != FromQColor(m_button->palette().color(QPalette::Button)));
        QPalette palette = m_button->palette();
        palette.setColor(QPalette::Button, QColor(236, 233, 216));
        m_button->setPalette(palette);
        m_button->GetStateColor(IB_COLOR_BK_HOT, &color);
        QCOMPARE(color, MakeRgb(236, 233, 216));
    }

    // --- focus

    void disablingMovesTheFocusToTheNextTabItem()
    {
        // Created after `m_button`, so it follows it in the tab order. Focus needs an active
        // window, hence `show` and `activateWindow`.
        auto* second = new QPushButton(QStringLiteral("Second"), m_window.get());
        second->setGeometry(150, 20, 80, 30);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_button->setFocus();
        QTRY_VERIFY(m_button->hasFocus());
        m_button->setEnabled(false);
        QTRY_VERIFY(second->hasFocus());
    }

    // A dialog disables buttons while a job runs; the focus elsewhere stays.
    void disablingAButtonWithoutTheFocusLeavesTheFocus()
    {
        auto* edit = new QLineEdit(m_window.get());
        auto* second = new QPushButton(QStringLiteral("Second"), m_window.get());
        edit->setGeometry(150, 100, 80, 30);
        second->setGeometry(150, 20, 80, 30);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        m_button->setEnabled(false);
        // A fixed wait instead of `QTRY`, because the check is that no focus move happens within
        // it.
        QTest::qWait(20);
        QVERIFY(edit->hasFocus());
        QVERIFY(!second->hasFocus());
    }

    void disablingTheLastTabItemWrapsAround()
    {
        auto* second = new QPushButton(QStringLiteral("Second"), m_window.get());
        second->setGeometry(150, 20, 80, 30);
        // Puts `m_button` after `second`, making it the last tab item, so disabling it wraps the
        // focus back to `second`.
        QWidget::setTabOrder(second, m_button);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_button->setFocus();
        QTRY_VERIFY(m_button->hasFocus());
        m_button->setEnabled(false);
        QTRY_VERIFY(second->hasFocus());
    }

private:
    std::unique_ptr<QWidget> m_window;
    // Owned by `m_window`; recreated in every `init`.
    ProbeButton* m_button = nullptr;
    QList<QUrl> m_opened;
    // The opener in place before `init`, put back by `cleanup`.
    CImageButton::UrlOpener m_previousOpener;
};

QTEST_MAIN(ImageButtonTest)
#include "image_button_test.moc"
