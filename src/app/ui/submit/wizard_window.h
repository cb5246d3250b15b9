#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/product_changing.h"

// What the wizard needs of the main window and its other pages.
struct WizardWindow {
    std::function<void(const QString&)> ShowStatus;
    std::function<void()> LayOut;  // the window's layout for the current key
    // Brings a main page to the front (the program's own change).
    std::function<void(app::MainPageKind)> ShowMainPage;
    // The whole-form field check; true when no field failed.
    std::function<bool()> ExamineErrors;
    // The editor's size fields completed from each other.
    std::function<void()> CorrectSizes;
    // The editor into the product values.
    std::function<void()> GetValues;
    // "Save Changes".
    std::function<void()> SaveChanges;
    // The Sites page shows changed ticks.
    std::function<void()> SitesChanged;
    // The Accounts page shows changed accounts; they are written to "password.dat".
    std::function<void()> AccountsChanged;
    // The Accounts page's three default fields, read and written.
    std::function<std::vector<std::string>()> AccountDefaults;
    std::function<void(const std::vector<std::string>&)> SetAccountDefaults;
};
