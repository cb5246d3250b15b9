#include "app/product_changing.h"

#include "engine/resume/resume_reader.h"
#include "product/catalogue_texts.h"

namespace app {

namespace {

// Leaving the "Product" page: whether the change may go on.
bool LeaveProductPage(MainState& state, IPageChangeHost& host, IResumeInfo& resume) {
    bool allow = !host.ProductListEmpty();
    const std::optional<SelectedProductRow> row = host.SelectedRow();
    if (!state.Sites || state.Sites->Count() == 0) {
        if (host.AskYesNo(product::kDownloadSitesQuestion))
            host.UpdateSitesDatabase();
        return false;
    }
    if (!row)
        return false;

    product::ProductSession& session = *state.Product;
    const bool unfinished = session.EditProduct(host.Selection());
    host.EditorLoaded();
    host.ShowStatus("Editing " + row->Name);
    state.PasswordsToPlace = true;
    state.Totals = {};
    const std::filesystem::path folder = engine::ResumeFolderOf(session.ProductFolder());
    // A folder whose state cannot be read back is not offered, and stays as it is; a damaged
    // one says so.
    const engine::ResumeCheck check =
        unfinished ? engine::CheckResume(folder) : engine::ResumeCheck{};
    // Told where it cannot be missed: the status line cuts a long path short.
    if (!check.Damage.empty()) {
        host.ShowStatus(check.Damage);
        host.ShowInformation(check.Damage);
    }
    if (check.Offered) {
        if (host.AskYesNo(product::ResumeQuestion(row->Name, row->Version))) {
            resume.OpenResumeInfo(folder);
            return false;
        }
        host.ShowEditorFirstPages();
        resume.DeleteResumeInfo(folder);
        return allow;
    }
    host.ShowEditorFirstPages();
    return allow;
}

}  // namespace

bool ProductChanging(MainPageKind leaving, MainState& state, IPageChangeHost& host,
                     IResumeInfo& resume) {
    host.HideLegendButton();
    bool allow = true;
    if (state.SubmissionRunning) {
        allow = false;
    } else if (leaving == MainPageKind::Submit && host.WizardPastFirstStep()) {
        allow = false;
    } else {
        if (leaving == MainPageKind::Sites && host.LegendWindowOpen())
            host.CloseLegendWindow();
        if (leaving == MainPageKind::Product)
            allow = LeaveProductPage(state, host, resume);
    }
    if (allow && leaving == MainPageKind::Product)
        state.PasswordsToPlace = true;
    if (leaving == MainPageKind::ProductInformation || leaving == MainPageKind::Accounts)
        host.SaveChanges();
    return allow;
}

}  // namespace app
