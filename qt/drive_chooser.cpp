/*
 * Shows the dialog's drive as a labelled combo box whose entries carry drive paths as item data.
 * Refresh rebuilds the entries from the system's floppy drives and the drive in use. An activation
 * takes the entry's path, or for an entry with no path asks through the injected file dialog. A
 * chosen path replaces the shared DriveName, is remembered, rebuilds the list and is then
 * announced by DriveChosen.
 */
#include "qt/drive_chooser.h"

#include "qt/dialog_settings.h"
#include "disk/drive_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

CDriveChooser::CDriveChooser(const QString& label, QWidget* parent, DriveName& drive,
                             std::function<FileDialogAnswer(const FileDialogRequest&)> askForPath)
    : QWidget(parent), m_combo(new QComboBox(this)), m_drive(drive),
      m_askForPath(std::move(askForPath))
{
    auto* caption = new QLabel(label, this);
    caption->setBuddy(m_combo);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_combo, 1);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    // Tab order and the label's mnemonic land on the combo box, since the chooser widget itself
    // takes focus only through it.
    setFocusProxy(m_combo);
    setFocusPolicy(m_combo->focusPolicy());
    Refresh();
    connect(m_combo, &QComboBox::activated, this, &CDriveChooser::OnActivated);
}

void CDriveChooser::Refresh()
{
    const std::vector<DriveChoiceItem> items = DriveChoiceItems(ListFloppyDrives(), m_drive.path);
    m_combo->clear();
    for (const DriveChoiceItem& item : items)
        m_combo->addItem(QString::fromStdString(item.text), QString::fromStdString(item.path));
    m_combo->setCurrentIndex(DriveChoiceIndex(items, m_drive.path));
    m_combo->setToolTip(QString::fromStdString(m_drive.path));
}

void CDriveChooser::OnActivated(int index)
{
    QString path = m_combo->itemData(index).toString();
    if (path.isEmpty()) {
        const FileDialogAnswer answer =
            m_askForPath(FileDialogRequest{kOtherDriveFilter, QString(), window(), true, "/dev"});
        path = answer.path;
    }
    // A cancelled dialog leaves the combo box on the entry just activated; putting it back on the
    // item whose data is the drive in use keeps the display true to m_drive.
    if (path.isEmpty()) {
        m_combo->setCurrentIndex(m_combo->findData(QString::fromStdString(m_drive.path)));
        return;
    }
    Choose(path);
}

void CDriveChooser::Choose(const QString& path)
{
    // m_drive changes before Refresh so the rebuilt list selects the new drive, and listeners hear
    // DriveChosen only once the list already shows it.
    m_drive = DriveAtPath(path.toStdString());
    RememberDrivePath(path.toStdString());
    Refresh();
    emit DriveChosen(path);
}
