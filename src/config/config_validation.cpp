/*
 * Runs each settings field through its rule from `setting_rules` and turns the broken rule with
 * the lowest check rank into the one failure reported.
 */
#include "config/config_validation.h"

#include <optional>
#include <string_view>

#include "config/config_rules.h"

namespace zentrivo {
namespace {

struct BrokenRule {
    int rank;
    std::string_view message;
};

} // namespace

Status validate_config(const Config& config) {
    std::optional<BrokenRule> first_broken;
// The strict `<` keeps the earlier listed field on equal ranks: broken rules ranked 3, 1, 1 report
// the second.
#define ZENTRIVO_CHECK_CONFIG_FIELD(type, field, default_value, check_rank, check, check_message)  \
    if (!setting_rules::field(config.field) &&                                                     \
        (!first_broken || (check_rank) < first_broken->rank)) {                                    \
        first_broken = BrokenRule{check_rank, check_message};                                      \
    }
    ZENTRIVO_CONFIG_FIELDS(ZENTRIVO_CHECK_CONFIG_FIELD)
#undef ZENTRIVO_CHECK_CONFIG_FIELD
    if (first_broken) {
        return failure(std::string(first_broken->message));
    }
    return success();
}

} // namespace zentrivo
