// The toolkit's own file dialog, opened as the Write group's Browse opens
// it: with the shared filter of every image kind, which the dialog must
// turn into patterns the toolkit understands.  The dialog is driven through
// its widgets: what it lists is what a person can pick.
#include "dialog/diskimage_dlg_logic.h"
#include "qt/file_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
QFileDialog* OpenFileDialog()
{
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

// The names the dialog's list shows in its current folder.
QSet<QString> ListedNames(QFileDialog& dialog)
{
    QSet<QString> names;
    auto* view = dialog.findChild<QAbstractItemView*>("listView");
    if (view == nullptr || view->model() == nullptr)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
}

// Runs `steps` on the dialog once it is open, then lets the test go on.
void WhenTheDialogOpens(std::function<void(QFileDialog&)> steps)
{
    QTimer::singleShot(0, [steps] {
        QTRY_VERIFY_WITH_TIMEOUT(OpenFileDialog() != nullptr, 10000);
        steps(*OpenFileDialog());
    });
}
}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void theOpenFormListsEveryImageKindAndAllFiles()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QStringList images = {"disk.img", "disk.ima", "disk.vfd", "disk.flp",
                                    "disk.bin", "disk.cim", "disk.exe"};
        for (const QString& name : images + QStringList{"notes.txt"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QSet<QString> imageSet(images.begin(), images.end());

        bool checked = false;
        WhenTheDialogOpens([&](QFileDialog& dialog) {
            QTRY_COMPARE_WITH_TIMEOUT(ListedNames(dialog), imageSet, 10000);
            const QStringList filters = dialog.nameFilters();
            QVERIFY(!filters.isEmpty());
            dialog.selectNameFilter(filters.constLast());
            QTRY_COMPARE_WITH_TIMEOUT(ListedNames(dialog), imageSet + QSet<QString>{"notes.txt"},
                                      10000);
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name != nullptr);
            name->setText("disk.vfd");
            QTest::keyClick(name, Qt::Key_Return);
            checked = true;
        });
        const FileDialogAnswer answer = RunToolkitFileDialog(
            {kOpenFilter, "img", nullptr, true, folder.path()});
        QVERIFY(checked);
        QCOMPARE(answer.path, folder.filePath("disk.vfd"));
        QCOMPARE(answer.filterIndex, 4);  // "All files", the fifth entry
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
