/*
 * Builds the affiliates page. On the left is a form of reseller product and company IDs and
 * commission rates; on the right are four support boxes, a note and a tree of affiliate sites. The
 * boxes follow the IDs: BoxStates reads the typed IDs, AffiliateSupport decides each reseller, and
 * UpdateAffiliateBox sets the tick. TabSheet19Show then gives the box states to the site model,
 * which is how the site list follows them.
 */
#include "product/ui/editor/product_editor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "product/ui/editor/pages/editor_widgets.h"
#include "product/ui/editor/side_site_models.h"

namespace product::ui {

using namespace editor_widgets;

namespace {

const char* const kAffiliateNote =
    "To submit to the sites listed below you have to be registered at one of the following "
    "services as vendor and to offer Affiliate Program: RegNow, RegSoft, ShareIt! or "
    "eSellerate.";

}  // namespace

QWidget* TProductInformation::AffiliatesPage() {
    auto* inner = new QWidget;
    auto* columns = new QHBoxLayout(inner);
    auto* form = new QFormLayout;
    auto* sites = new QVBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(sites, 1);
    using R = ProductRecord;
    Text(form, "RegNow Product ID:", "RegNowAff", &R::RegNowAff);
    Rate(form, "RegNowCommission", &R::RegNowCommission);
    Text(form, "RegSoft Product ID:", "RegSoftAff", &R::RegSoftAff);
    Rate(form, "RegSoftCommission", &R::RegSoftCommission);
    Text(form, "ShareIt! Product ID:", "ShareItAff", &R::ShareItAff);
    Text(form, "ShareIt! Company ID:", "ShareItCompanyAff", &R::ShareItCompanyAff);
    Rate(form, "ShareItCommission", &R::ShareItCommission);
    Text(form, "eSellerate Product ID:", "ESellerateAff", &R::ESellerateAff);
    Text(form, "eSellerate Company ID:", "ESellerateCompanyAff", &R::ESellerateCompanyAff);
    Rate(form, "ESellerateCommission", &R::ESellerateCommission);

    // The order must match Reseller values 0 to 3 and the indices TabSheet19Show reads: RegNow,
    // RegSoft, ShareIt!, eSellerate.
    const std::pair<const char*, const char*> boxes[] = {
        {"CheckBox1", "RegNow Affiliate Support"},
        {"CheckBox2", "RegSoft Affiliate Support"},
        {"CheckBox9", "ShareIt! Affiliate Support"},
        {"CheckBox10", "eSellerate Affiliate Support"},
    };
    auto* support = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(boxes[i].second);
        box->setObjectName(boxes[i].first);
        const auto reseller = static_cast<Reseller>(i);
        // The boxes only show what the IDs say.
        connect(box, &QCheckBox::clicked, this, [this, reseller] {
            UpdateAffiliateBox(reseller);
            TabSheet19Show();
        });
        affiliateBoxes_.push_back(box);
        support->addWidget(box);
    }
    sites->addLayout(support);
    auto* note = new QLabel(kAffiliateNote);
    note->setObjectName("AffiliateNote");
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    sites->addWidget(note);
    AffSites = new QTreeView;
    AffSites->setObjectName("AffSites");
    AffSites->setRootIsDecorated(false);
    AffSites->setUniformRowHeights(true);
    // The model is parented to the view, so the view owns it.
    affSites_ = new AffiliateSitesModel(AffSites);
    QFont bold = AffSites->font();
    bold.setBold(true);
    affSites_->SetBoldFont(bold);
    AffSites->setModel(affSites_);
    AffSites->setMinimumHeight(120);
    sites->addWidget(new QLabel("Affiliate sites:"));
    sites->addWidget(AffSites, 1);
    return Scrolled(inner);
}

// Builds a temporary record with only the six ID texts taken from the widgets, not from
// session_.Editor, so unsaved typing counts.
AffiliateBoxes TProductInformation::BoxStates() const {
    ProductRecord ids;
    ids.RegNowAff = FieldText("RegNowAff");
    ids.RegSoftAff = FieldText("RegSoftAff");
    ids.ShareItAff = FieldText("ShareItAff");
    ids.ShareItCompanyAff = FieldText("ShareItCompanyAff");
    ids.ESellerateAff = FieldText("ESellerateAff");
    ids.ESellerateCompanyAff = FieldText("ESellerateCompanyAff");
    return AffiliateSupport(ids);
}

void TProductInformation::UpdateAffiliateBox(Reseller reseller) {
    const auto index = static_cast<std::size_t>(reseller);
    // Does nothing before the page has built its boxes.
    if (index < affiliateBoxes_.size())
        affiliateBoxes_[index]->setChecked(BoxStates().Ticked(reseller));
}

// Refits the columns to the new rows and reapplies the current box states.
void TProductInformation::SetAffiliateSites(sitedb::AffSiteRows rows) {
    affSites_->SetRows(std::move(rows));
    FitAffiliateColumns(*AffSites, *affSites_);
    TabSheet19Show();
}

// Copies the rows into a new shared vector.
void TProductInformation::SetAffiliateSites(const std::vector<sitedb::AffSiteRow>& rows) {
    SetAffiliateSites(std::make_shared<const std::vector<sitedb::AffSiteRow>>(rows));
}

void TProductInformation::TabSheet19Show() {
    AffiliateBoxes boxes;
    // Before the page exists, default AffiliateBoxes are passed on.
    if (affiliateBoxes_.size() == 4) {
        boxes.RegNow = affiliateBoxes_[0]->isChecked();
        boxes.RegSoft = affiliateBoxes_[1]->isChecked();
        boxes.ShareIt = affiliateBoxes_[2]->isChecked();
        boxes.ESellerate = affiliateBoxes_[3]->isChecked();
    }
    affSites_->SetBoxes(boxes);
}

}  // namespace product::ui
