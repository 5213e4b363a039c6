// Construction, layout and data exchange of the main dialog.
#include "qt/diskimage_dlg.h"

#include "dialog/control_ids.h"
#include "dialog/accessible_names.h"
#include "dialog/dialog_template.h"
#include "qt/dialog_settings.h"
#include "qt/dialog_units.h"
#include "qt/drive_chooser.h"
#include "qt/group_box.h"
#include "qt/homepage.h"
#include "qt/push_button.h"
#include "qt/controls/image_button.h"
#include "qt/controls/resource_table.h"
#include "qt/controls/shaded_progress_ctrl.h"
#include "image/self_extractor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Layout size in pixels of every static icon; the pixmap is drawn at this size times the label's
// device pixel ratio.
constexpr int kIconSize = 32;

QLabel* MakeStaticIcon(QWidget* parent, unsigned iconId)
{
    auto* label = new QLabel(parent);
    // The label's own ratio gives a high-density screen an icon drawn at its resolution rather
    // than one enlarged. Top-left alignment keeps it at the template's corner when the label is
    // larger.
    label->setPixmap(IconPixmapFromResources(iconId, kIconSize, label->devicePixelRatioF()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
}  // namespace

CDiskImageDlg::CDiskImageDlg(const DriveName& drive, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_fileDialogRunner(RunToolkitFileDialog)
{
    // Must be set before CreateControls, which hands m_drive to the drive chooser.
    m_drive = drive;
    m_strStartDir = QDir::currentPath().toStdString();
    m_strInstalledStub = InstalledStubPath(QCoreApplication::applicationFilePath().toStdString());
    // Set before CreateControls because dialog units, and so every control's place and the
    // dialog's fixed size, come from this font's metrics.
    setFont(QFont("Sans Serif", 8));
    setWindowTitle(kDialogCaption);
    setWindowIcon(IconGroupFromResources(ResourceNumber(DialogIcon::FloppyWithSparkles)));
    // CreateControls must run first: OnInitDialog finds every control by id in m_controls.
    CreateControls();
    OnInitDialog();
}

CDiskImageDlg::~CDiskImageDlg() = default;

QWidget* CDiskImageDlg::GetDlgItem(int controlId) const
{
    const auto found = m_controls.find(controlId);
    // Null for an id without a control; controls with id 0 and hidden labels are never recorded.
    return found == m_controls.end() ? nullptr : found->second;
}

void CDiskImageDlg::SetHomepageUrl(const QString& url)
{
    m_btnHomepage->SetLinkUrl(url.toStdString().c_str());
}

void CDiskImageDlg::SetFileDialogRunner(FileDialogRunner runner)
{
    m_fileDialogRunner = std::move(runner);
}

// Creates the template's controls in template order, which makes it the tab
// order too.
void CDiskImageDlg::CreateControls()
{
    const DialogBaseUnits units = BaseUnitsOf(QFontMetrics(font()));
    // The dialog's fixed size is the template's whole area converted at this font.
    const QRect client = DialogUnitsToPixels(units, 0, 0, kDialogWidthUnits, kDialogHeightUnits);
    setFixedSize(client.size());
    QWidget* previousTabStop = nullptr;
    CGroupBox* groupWithoutBuddy = nullptr;
    QLabel* previousLabel = nullptr;
    for (const DialogControl& control : MainDialogTemplate()) {
        QWidget* widget = CreateControl(control);
        // A skipped hidden label leaves previousLabel as it was, so a label before it can still
        // name the next field.
        if (widget == nullptr)
            continue;
        NameForAssistiveTechnology(control, widget, previousLabel);
        previousLabel = control.kind == ControlKind::StaticText ? static_cast<QLabel*>(widget) : nullptr;
        QRect place = DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
        // The bordered frame beneath the progress bar draws the bar's
        // border; the bar paints only what lies inside it.
        if (control.kind == ControlKind::ProgressBar)
            place.adjust(1, 1, -1, -1);
        widget->setGeometry(place);
        // A control with id 0 is laid out but gets no object name and cannot be found by
        // GetDlgItem. A focus proxy takes the same name, so a search by name also finds the part
        // that takes focus.
        if (control.id != 0) {
            widget->setObjectName(QString::number(control.id));
            if (widget->focusProxy() != nullptr)
                widget->focusProxy()->setObjectName(QString::number(control.id));
            m_controls[control.id] = widget;
        }
        // Controls without tab focus, such as labels, neither join the tab chain nor claim a
        // pending group's buddy. For a group, a label and then a check box, the check box becomes
        // the group's buddy.
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previousTabStop != nullptr)
                setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
            if (groupWithoutBuddy != nullptr)
                groupWithoutBuddy->SetBuddy(widget);
            groupWithoutBuddy = nullptr;
        }
        // Recorded after the tab-stop check so the next tab stop, not the group itself, becomes
        // its buddy. A later group replaces an earlier one that found none.
        if (auto* group = qobject_cast<CGroupBox*>(widget))
            groupWithoutBuddy = group;
    }
    // Group boxes and the frame under the progress bar lie beneath the
    // controls they surround.
    for (QObject* child : children())
        if (auto* box = qobject_cast<QGroupBox*>(child))
            box->lower();
}

// A control's name for assistive technology; a label right before a field
// in template order is attached to it, as Windows attaches them.
void CDiskImageDlg::NameForAssistiveTechnology(const DialogControl& control, QWidget* widget,
                                               QLabel* previousLabel)
{
    // The name goes on the focus proxy when there is one, the part the keyboard reaches. A static
    // icon's name goes on the widget itself.
    QWidget* target = widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
    if (const char* name = AccessibleNameOf(control.id))
        target->setAccessibleName(name);
    if (control.kind == ControlKind::StaticIcon)
        if (const char* name = AccessibleIconName(static_cast<unsigned>(control.iconId)))
            widget->setAccessibleName(name);
    // Only edits and progress bars take a preceding label as buddy; a label before a button or
    // check box stays unattached.
    const bool isField = control.kind == ControlKind::Edit || control.kind == ControlKind::ProgressBar;
    if (previousLabel != nullptr && isField)
        previousLabel->setBuddy(target);
}

QWidget* CDiskImageDlg::CreateControl(const DialogControl& control)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case ControlKind::StaticText: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Plain text keeps characters in template text from being read as rich text.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::SunkenStatus:
        // Kept as a member because ReadControlValues and ShowControlValues read and write the
        // status text.
        m_status = new QLabel(text, this);
        m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_status->setTextFormat(Qt::PlainText);
        return m_status;
    case ControlKind::StaticFrame: {
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        return frame;
    }
    case ControlKind::GroupBox:
        return new CGroupBox(text, this);
    case ControlKind::PushButton:
        return new CPushButton(text, this);
    case ControlKind::DefaultPushButton: {
        // accept() ends in the overridden done(), so m_commands.RequestClose can still refuse the
        // close.
        auto* button = new CPushButton(text, this);
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
        return button;
    }
    case ControlKind::ImageButton:
        return new CImageButton(text, this);
    case ControlKind::Edit: {
        // The paths are chosen through Browse, never typed: the field is
        // drawn on the dialog's own face as Windows draws a read-only edit,
        // not on the white of a field that takes typing.
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        // The dialog filters this field's keys; see eventFilter for Enter.
        edit->installEventFilter(this);
        return edit;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, this);
    case ControlKind::ProgressBar:
        return new CShadedProgressCtrl(this);
    case ControlKind::StaticIcon:
        return MakeStaticIcon(this, control.iconId);
    case ControlKind::HiddenLabel:
        // Qt names the control itself (NameForAssistiveTechnology).
        return nullptr;
    case ControlKind::DriveChooser:
        // Kept so job launches and OnJobEnded can disable and re-enable it. Its file dialogs go
        // through m_fileDialogRunner as it stands at each call.
        m_driveChooser = new CDriveChooser(
            text, this, m_drive, [this](const FileDialogRequest& request) { return m_fileDialogRunner(request); });
        return m_driveChooser;
    }
    // Reached only for a kind the switch does not list; the loop then skips that control.
    return nullptr;
}

// Enter in a path field, which takes no typing, presses nothing: passed on,
// the dialog would take it for its default button, Done, and close.
bool CDiskImageDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two path fields are filtered; every other key and object passes on to QDialog.
    if (event->type() == QEvent::KeyPress && (watched == m_editSavePath || watched == m_editOpenPath)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Binds the members to their controls, wires the commands and configures
// the image buttons, as the dialog opens.
void CDiskImageDlg::OnInitDialog()
{
    // Each cast relies on the template giving that id that kind of control; an id not in the
    // template leaves the member null.
    m_editSavePath = static_cast<QLineEdit*>(GetDlgItem(kIdSavePath));
    m_editOpenPath = static_cast<QLineEdit*>(GetDlgItem(kIdOpenPath));
    m_checkCompressed = static_cast<QCheckBox*>(GetDlgItem(kIdCompressed));
    m_checkVerifyAfterWrite = static_cast<QCheckBox*>(GetDlgItem(kIdVerifyAfterWrite));
    m_progress = static_cast<CShadedProgressCtrl*>(GetDlgItem(kIdProgress));
    m_btnStart = static_cast<CImageButton*>(GetDlgItem(kIdStart));
    m_btnWrite = static_cast<CImageButton*>(GetDlgItem(kIdWrite));
    m_btnHomepage = static_cast<CImageButton*>(GetDlgItem(kIdHomepage));
    // Loaded before m_commands.UpdateData(false) runs, so that call sees the remembered setting.
    m_bVerify = RememberedVerifyAfterWrite() ? 1 : 0;
    m_commands.UpdateData(false);

    connect(static_cast<QPushButton*>(GetDlgItem(kIdBrowseSave)), &QPushButton::clicked, this,
            [this] { m_commands.OnBrowseSave(); });
    connect(static_cast<QPushButton*>(GetDlgItem(kIdBrowseOpen)), &QPushButton::clicked, this,
            [this] { m_commands.OnBrowseOpen(); });
    connect(m_btnStart, &QPushButton::clicked, this, [this] { m_commands.OnStart(); });
    connect(m_btnWrite, &QPushButton::clicked, this, [this] { m_commands.OnWrite(); });
    connect(static_cast<QPushButton*>(GetDlgItem(kIdRescue)), &QPushButton::clicked, this,
            [this] { m_commands.OnRescue(); });
    connect(m_checkVerifyAfterWrite, &QCheckBox::clicked, this,
            [this] { m_commands.OnVerifyAfterWriteClicked(); });

    for (const ImageButtonLook& look : ImageButtonLooks()) {
        auto* button = static_cast<CImageButton*>(GetDlgItem(look.id));
        // A look whose busy and idle icons differ marks a job button. Only those get IB_OUT_GRAY,
        // the same flag SetJobButton uses when it swaps their icons later.
        const bool jobButton = look.busyIcon != look.idleIcon;
        button->LoadIconPair(ResourceNumber(look.idleIcon), jobButton ? IB_OUT_GRAY : 0);
        button->ShiftStateColor(IB_COLOR_BK_HOT, look.hotColorShift, true);
        button->SetHoverBorder(look.hoverBorder, true);
        // A flat button draws no focus unless asked, and the keyboard must
        // show where Enter and Space go.
        button->SetFlatFocusRect(true, true);
        // An empty tip leaves the button without balloon tips.
        if (*look.tip != '\0') {
            button->UseBalloonTips();
            button->SetTipText(look.tip, true);
        }
    }
    SetHomepageUrl(HomepageUrl());
    // ShowMessage passes its box to the dialog's thread when needed, so the failure can be
    // reported from wherever the button signals it.
    connect(m_btnHomepage, &CImageButton::LinkFailed, this, [this](const QUrl& url) {
        ShowMessage(HomepageFailureText(url.toDisplayString().toStdString(), ""), m_strAppName);
    });

    // The Compressed check box stays in the layout and in data exchange but is never shown.
    m_checkCompressed->hide();
    // Browse for the save path holds the keyboard as the dialog opens.
    GetDlgItem(kIdBrowseSave)->setFocus();
}
