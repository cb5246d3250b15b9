#pragma once

#include <functional>
#include <string>
#include <vector>

#include "product/product_record.h"

namespace product {

struct ProductField;

// One editor field, named by the product-file tag it holds. Description fields also name
// their tab: -1 for English, else the index of the extra language tab.
struct FieldRef {
    std::string Tag;
    int Tab = -1;
    bool operator==(const FieldRef&) const = default;
};

// What a check needs beyond the field's own value.
struct CheckContext {
    bool OperatorMode = false;
    // Whether a local file exists; by default the file system, ignoring case.
    std::function<bool(const std::string&)> FileExists;
    // Fields kept outside the record (the default login and password of the accounts),
    // by tag; nullptr or an empty function when there is no such field.
    std::function<std::string*(const std::string&)> OtherText;
};

// The outcome of one field's check: an empty message when it passed. The check may put the
// value in its usual form first (a "," in the dollar price becomes "."); Changed says so.
struct FieldCheck {
    std::string Message;
    bool Changed = false;
    bool Passed() const { return Message.empty(); }
};

inline constexpr const char* kTagMarksMessage = "A value cannot contain the characters < and >.";

// Runs the field's rules over the record. A single-line field that holds "<" or ">" fails
// with kTagMarksMessage before its own rules: its files could not keep the value.
FieldCheck ExamineField(ProductRecord& record, const FieldRef& field, const CheckContext& context);

// The field that checking `field` also treats as edited and checks in the same mode
// (the price in another currency brings its currency code along), or none.
const char* FollowUpField(const std::string& tag);

// One visit of the whole-form check.
struct FieldVisit {
    FieldRef Field;
    FieldCheck Check;
};
struct ExamineResult {
    std::vector<FieldVisit> Visits;  // in visiting order, a field named twice visited twice
    bool Modified = false;           // a visit treated a field as edited
};
// A place in the whole-form check's order: a field of the table (Row), an account's default
// login or password, or every description tab's fields, tab by tab, English first (Tag "*").
struct VisitPlace {
    int Position;  // as the field table's row or the fields kept elsewhere give it
    const char* Tag;
    const ProductField* Row;
};
// Every place, in the order the whole-form check visits them.
const std::vector<VisitPlace>& WholeFormOrder();

// The whole-form check in its fixed order; skipLocalFiles leaves out the upload file and
// PAD file locations (the PAD export's check).
ExamineResult ExamineErrors(ProductRecord& record, bool skipLocalFiles,
                            const CheckContext& context);

// The single-line fields that hold "<" or ">", in editor order.
std::vector<FieldRef> FieldsWithTagMarks(const ProductRecord& record);

// The text of a single-line field ("" for an unknown tag); nullptr when the tag names none.
std::string* TextField(ProductRecord& record, const FieldRef& field);

}  // namespace product
