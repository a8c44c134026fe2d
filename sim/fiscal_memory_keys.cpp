// The field keys of the ten fiscal-memory tables, in column order.

#include "fiscal_memory.h"

namespace tervo::sim::fiscal_memory {

namespace {

// A function-local static is built on its first call, which keeps fieldKeys usable from the static
// initialization of other files.
const std::vector<std::vector<std::string_view>>& allKeys() {
    // Entry i holds the keys of table i + 1. Their order is the order in which fm_history builds
    // values. Table 5's 32 keys match dailyClosing's 7 leading values, 7 gross amounts, 7 VAT
    // amounts and 11 counts. Tables 3 and 10 take the three stamped values; tables 7 to 9 take
    // those and the unplug date and time.
    static const std::vector<std::vector<std::string_view>> kKeys = {
        {"FM_PRN_ID_DATE", "FM_PRN_ID_TIME", "FM_PRN_ID"},
        {"FM_HDR_DATE", "FM_HDR_TIME", "FM_HDR_FISLOGO", "FM_HDR_CURR1", "FM_HDR_CURR2",
         "FM_HDR_FM_VER", "FM_HDR_SER_NUM", "FM_HDR_LINE1", "FM_HDR_LINE2", "FM_HDR_LINE3",
         "FM_HDR_LINE4", "FM_HDR_LINE5", "FM_HDR_LINE6", "FM_HDR_LINE7", "FM_HDR_LINE8",
         "FM_HDR_LINE9", "FM_HDR_TPN"},
        {"FM_MR_DATE", "FM_MR_TIME", "FM_MR_ZRPT"},
        {"FM_VAT_DATE", "FM_VAT_TIME", "FM_VAT_ZRPT", "FM_VAT_RATE1", "FM_VAT_RATE2",
         "FM_VAT_RATE3", "FM_VAT_RATE4", "FM_VAT_RATE5", "FM_VAT_RATE6", "FM_VAT_RATE7",
         "FM_VAT_FLAG1", "FM_VAT_FLAG2", "FM_VAT_FLAG3", "FM_VAT_FLAG4", "FM_VAT_FLAG5",
         "FM_VAT_FLAG6", "FM_VAT_FLAG7"},
        {"FM_ZRPT_DATE",      "FM_ZRPT_TIME",     "FM_ZRPT_NUM",        "FM_ZRPT_SALEDATE",
         "FM_ZRPT_GROSS",     "FM_ZRPT_GROSSNEG", "FM_ZRPT_GT",         "FM_ZRPT_GROSS1",
         "FM_ZRPT_GROSS2",    "FM_ZRPT_GROSS3",   "FM_ZRPT_GROSS4",     "FM_ZRPT_GROSS5",
         "FM_ZRPT_GROSS6",    "FM_ZRPT_GROSS7",   "FM_ZRPT_VAT1",       "FM_ZRPT_VAT2",
         "FM_ZRPT_VAT3",      "FM_ZRPT_VAT4",     "FM_ZRPT_VAT5",       "FM_ZRPT_VAT6",
         "FM_ZRPT_VAT7",      "FM_ZRPT_REC_CNT",  "FM_ZRPT_DISC_CNT",   "FM_ZRPT_DSC",
         "FM_ZRPT_RFND_CNT",  "FM_ZRPT_RFND",     "FM_ZRPT_INVREC_CNT", "FM_ZRPT_INVREC",
         "FM_ZRPT_CNTNR_CNT", "FM_ZRPT_CNTNR",    "FM_ZRPT_MR_NUM",     "FM_ZRPT_VAT_NUM"},
        {"FM_DGST_DATE", "FM_DGST_TIME", "FM_DGST_SALEDATE", "FM_DGST_ZRPT", "FM_DGST_TECODE",
         "FM_DGST_BECODE"},
        // Tables 7, 8 and 9: the same fields under the prefix of what was unplugged.
        {"FM_DSPDSC_DATE", "FM_DSPDSC_TIME", "FM_DSPDSC_ZRPT", "FM_DSPDSC_UNPLGDATE",
         "FM_DSPDSC_UNPLGTIME"},
        {"FM_PRNDSC_DATE", "FM_PRNDSC_TIME", "FM_PRNDSC_ZRPT", "FM_PRNDSC_UNPLGDATE",
         "FM_PRNDSC_UNPLGTIME"},
        {"FM_FMDSC_DATE", "FM_FMDSC_TIME", "FM_FMDSC_ZRPT", "FM_FMDSC_UNPLGDATE",
         "FM_FMDSC_UNPLGTIME"},
        {"FM_SRVCMSG_DATE", "FM_SRVCMSG_TIME", "FM_SRVCMSG_ZRPT"},
    };
    // The vector lives to the end of the program, so the references that fieldKeys hands out stay
    // valid.
    return kKeys;
}

} // namespace

const std::vector<std::string_view>& fieldKeys(int table) {
    // A static empty list, so the reference returned for an invalid table does not dangle.
    static const std::vector<std::string_view> kNone;
    // Table 5 maps to index 4 and its 32 keys; 0 or 11 gives the empty list.
    return table >= 1 && table <= kTables ? allKeys()[static_cast<std::size_t>(table - 1)] : kNone;
}

} // namespace tervo::sim::fiscal_memory
