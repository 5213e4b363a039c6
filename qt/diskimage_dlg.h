// The main dialog in Qt: the Read and Write groups, the status line, the
// progress bar and the three image buttons.  It hosts the shared dialog logic
// (CDiskImageDlgLogic) and is the job context through which the read and write
// jobs, on their worker thread, drive it.
#pragma once

#include "dialog/diskimage_dlg_logic.h"
#include "dialog/dialog_host.h"
#include "qt/file_dialog.h"

#include <QDialog>
#include <QString>
#include <map>

class CDriveChooser;
class CRescueDlg;
class CImageButton;
class CShadedProgressCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;

class CDiskImageDlg : public QDialog, public CDialogHost {
    Q_OBJECT
public:
    // A dialog that works on `drive` until the person chooses another.
    explicit CDiskImageDlg(const DriveName& drive, QWidget* parent = nullptr);
    ~CDiskImageDlg() override;

    // The control with that number, or nullptr.
    QWidget* GetDlgItem(int controlId) const;

    // The address the Homepage button opens.
    void SetHomepageUrl(const QString& url);

    // Tests answer the file dialogs through this seam.
    void SetFileDialogRunner(FileDialogRunner runner);

    // True from a job's launch until its worker has ended.
    bool IsJobAlive() const { return m_commands.IsJobAlive(); }

    // Job context, callable from the worker thread; each returns once its
    // effect is in place.
    void SetStatus(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int position) override;
    void SetBusy(bool on) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    // A box that belongs to no window (ShowOwnerlessOnGuiThread).
    void ShowSystemError(const std::string& text) override;
    // The hash is the box's informative text, selectable to copy.
    void ShowCompletion(const std::string& text, const std::string& caption,
                        const std::string& sha256) override;
    // A question owned by the dialog, as AskYesNo asks it.
    bool OfferRescue(const std::string& text, const std::string& caption) override;
    void EnableControl(int controlId, bool on) override;
    void SetJobButton(JobKind kind, JobButtonState state) override;

    // Host of the shared logic, on the dialog's thread.
    FileChoice RunFileDialog(const FileChoiceRequest& request) override;
    DialogControlValues ReadControlValues() const override;
    void ShowControlValues(const DialogControlValues& values) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void FocusControl(int controlId) override;
    void PostToDialogThread(std::function<void()> task) override;
    void EndDialog(int result) override;
    void OnJobEnded() override;
    void RememberVerifyAfterWrite(bool on) override;
    // The rescue window is a window of its own beside the dialog, made at
    // the first rescue and kept for the next.
    RescueMapListener& OpenRescueWindow(const std::string& imagePath,
                                        const std::string& mapPath) override;
    void ShowRescueMap(const std::string& imagePath, const std::string& mapPath) override;
    void ShowRescueEnded(bool complete, const std::string& report) override;

    // The rescue window, once a rescue has opened it; else nullptr.
    CRescueDlg* RescueWindow() const { return m_rescueDlg; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A job's worker has ended and the dialog is idle again.
    void jobFinished();

private:
    CRescueDlg& RescueDlg();

    // Construction and data exchange.
    void CreateControls();
    QWidget* CreateControl(const struct DialogControl& control);
    void NameForAssistiveTechnology(const struct DialogControl& control, QWidget* widget,
                                    QLabel* previousLabel);
    void OnInitDialog();

    // Runs f on the dialog's thread and returns once it has run.
    template <typename F>
    void OnGuiThread(F&& f);
    void ShowOwnerlessOnGuiThread(const QString& text, const QString& caption);
    void ShowBoxOnGuiThread(const QString& text, const QString& caption, const QString& detail);

    std::map<int, QWidget*> m_controls;
    QLineEdit* m_editSavePath = nullptr;
    QLineEdit* m_editOpenPath = nullptr;
    QCheckBox* m_checkCompressed = nullptr;
    QCheckBox* m_checkVerifyAfterWrite = nullptr;
    QLabel* m_status = nullptr;
    CImageButton* m_btnStart = nullptr;
    CImageButton* m_btnWrite = nullptr;
    CImageButton* m_btnHomepage = nullptr;
    CShadedProgressCtrl* m_progress = nullptr;
    CDriveChooser* m_driveChooser = nullptr;
    CRescueDlg* m_rescueDlg = nullptr;

    FileDialogRunner m_fileDialogRunner;
    // Last member: it is destroyed first, while the controls still exist.
    CDiskImageDlgLogic m_commands{*this};
};
