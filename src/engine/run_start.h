#pragma once

#include <string>
#include <string_view>

#include "engine/steps/run_variables.h"
#include "platform/date_time.h"

namespace product {
struct ProductValues;
}

namespace engine {

// What the run brings to its start besides the product: today's date and the default
// account of the Accounts page.
struct RunStartInputs {
    platform::DateTime Today = 0;
    std::string DefaultLogin;
    std::string DefaultPassword;
    std::string DefaultEmailLogin;  // the general e-mail address when empty
};

// The derivations made once when a run starts, in their order. values is the run's own copy
// of the product values: the editor's values never change during a run.
void PrepareProductVariables(product::ProductValues& values, RunVariables& vars,
                             const RunStartInputs& inputs);

// When a site begins: the install support and Custom1 to Custom10 cleared. The accounts and
// the check boxes are made by their own routines.
void BeginSiteVariables(RunVariables& vars, const product::ProductValues& values);

// At every step: the site's category for the product, its kind word and the sub-category
// (two sites take the program's initial instead).
void BeginStepVariables(RunVariables& vars, std::string_view siteCategory,
                        std::string_view currentSiteName, const product::ProductValues& values);

// The keywords as blank-separated words: commas become blanks, blank runs shrink to one, a
// leading blank is dropped, and the text is cut before its blank number keywordLimit + 1.
std::string MakeKeyWordsSpace(std::string_view siteKeywords, int keywordLimit);
// KeyWordsSpace from the step's SiteKeywords, with the product's keyword limit.
void UpdateKeyWordsSpace(RunVariables& vars);

}  // namespace engine
