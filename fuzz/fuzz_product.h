#pragma once

#include <string>

#include "fuzz_input.h"
#include "product/product_values.h"

namespace fuzz {

// Product values the placeholders and value tables read, filled from the parts from `first`
// on; the rest keep what a fresh record holds.
inline product::ProductValues FuzzedProduct(const Parts& parts, std::size_t first) {
    product::ProductValues v;
    std::string* fields[] = {
        &v.Program_Name,
        &v.Program_Version,
        &v.Program_Type,
        &v.Program_OS_Support,
        &v.Program_Language,
        &v.Program_Release_Status,
        &v.Program_Install_Support,
        &v.Program_Cost_Dollars,
        &v.Program_Release_Month,
        &v.Expire_Count,
        &v.Expire_Based_On,
        &v.File_Size_Bytes,
        &v.File_Size_K,
        &v.File_Size_MB,
        &v.Country,
        &v.State_Province,
        &v.Keyword_1,
        &v.Program_System_Requirements,
        &v.Program_Categories,
        &v.Program_Specific_Category,
        &v.Program_Category_Class,
        &v.Has_Expire_Info,
        &v.Program_Release_Year,
        &v.Company_Name,
    };
    std::size_t part = first;
    for (std::string* field : fields)
        *field = std::string(parts[part++]);
    return v;
}

}  // namespace fuzz
