#pragma once

// The placeholder values and the site-bound step routines need the product values, the text
// helpers and the site database. Until those are part of the build they are left out, and so
// are their tests.
#if __has_include("product/product_values.h") && __has_include(                    \
                                                     "platform/text_helpers.h") && \
                                                     __has_include("platform/text_encode.h")
#define TARVOLEN_ENGINE_HAS_PRODUCT 1
#else
#define TARVOLEN_ENGINE_HAS_PRODUCT 0
#endif

#if TARVOLEN_ENGINE_HAS_PRODUCT && __has_include("sitedb/site_database.h")
#define TARVOLEN_ENGINE_HAS_SITEDB 1
#else
#define TARVOLEN_ENGINE_HAS_SITEDB 0
#endif
