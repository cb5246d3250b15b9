#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/stats_list.h"
#include "engine/stats/stats_export.h"
#include "engine/stats/stats_run.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

namespace app {
struct MainState;
}

// "Track Product Stats": the sites that publish statistics with what is known of the product
// there, the statistics run over the ticked ones, three summaries and the export. The run's
// worker reaches the window only through Sync, a blocking call onto this thread; the window
// never blocks on the worker, it waits for its end while still serving those calls.
class TForm12 : public QDialog, public engine::IStatsView {
    Q_OBJECT
  public:
    // The export's file choice: the chosen name and whether the XML entry was chosen.
    struct ExportChoice {
        QString Name;
        bool Xml = false;
    };
    struct Hooks {
        // The product editor's fields into the product session.
        std::function<void()> StoreEditor;
        // The main window's site lists show the stored values again.
        std::function<void()> RefreshSites;
        // Shown with OK; tests record them.
        std::function<void(const QString&)> Inform;
        std::function<void(const QString&)> Error;
        // Yes or No; tests answer them.
        std::function<bool(const QString&)> Ask;
        // The save dialog; none when cancelled.
        std::function<std::optional<ExportChoice>(const QString& suggested)> ChooseExportFile;
    };

    TForm12(app::MainState& state, Hooks hooks, QWidget* parent = nullptr);
    ~TForm12() override;

    // Fills the list for the product in the editor and readies the window for showing.
    void Prepare(const QString& productName, const QString& productVersion);
    bool Running() const { return running_; }

    void Button1Click();   // "Start" / "Stop"
    void Button3Click();   // "Select All"
    void Button4Click();   // "Deselect All"
    void BitBtn13Click();  // "&Export Product Stats"
    void CheckBox3Click();
    void FillStatList();
    // False, and nothing happens, while a run is on.
    bool FormClose();
    // Escape and the title bar's close: refused while a run is on.
    void reject() override;

    // The run's display, called on this thread through Sync.
    void Sync(const std::function<void()>& work) override;
    int RowOfSite(const std::string& name) override;
    void ScrollToRow(int row) override;
    void SetRowImage(int row, int image) override;
    void SetRowCell(int row, engine::StatsColumn column, const std::string& text) override;
    void UncheckRow(int row) override;
    void ShowStatsSite(const std::string& site, const std::string& action) override;
    void RefreshSummaries() override;
    void ShowProgress(int percent) override;
    void RunEnded() override;

    QTableWidget* ListBox1;
    QWidget* Panel2;
    QWidget* Panel3;
    QWidget* Panel4;
    QLabel* CurrentSiteLabel;
    QLabel* ActionLabel;
    QProgressBar* MainProgress;
    QLabel* PercentCompletedLabel;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label7;
    QLabel* Label10;
    QLabel* Label12;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* BitBtn13;
    QCheckBox* CheckBox3;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  signals:
    void RunFinished();

  private:
    struct RunParts;

    // The window built in parts, then its controls wired.
    void SetDefaultHooks();
    QLabel* BuildNote();
    void BuildSiteList();
    void BuildProgressPanel();
    void BuildSummaryPanel();
    void BuildButtonPanel();
    void LayOutPanels(QLabel* memo);
    void ConnectControls();

    void Start();
    void Stop();
    // Waits for the worker's end while events go on being served; then releases it.
    void WaitForWorker();
    void SetIdle();
    void ShowRows(const std::vector<engine::StatsRow>& rows);
    void FitColumns();
    std::vector<engine::StatsRow> ListedRows() const;
    void ShowCounts();
    bool ValidRow(int row) const;

    app::MainState& state_;
    Hooks hooks_;
    QString productName_;
    QString productVersion_;
    engine::StatsSummary summary_;
    std::unique_ptr<RunParts> parts_;
    std::unique_ptr<engine::TStats> stats_;
    std::vector<std::string> pendingSites_;
    bool running_ = false;
};
