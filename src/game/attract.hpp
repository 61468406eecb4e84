#pragma once

// The attract demo: a recorded game played from the front-end state while the
// title is left alone. Playing it back is not in place yet: building one
// declines, and the router shows the boot logo instead.

#include <memory>

#include "base/result.hpp"
#include "front/front_end.hpp"
#include "game/modes/mode.hpp"

namespace attract {

class Demo final : public modes::Mode {
public:
    // Demo number `front.demo_count & 1`, or the reason it cannot be built.
    static Result<std::unique_ptr<Demo>> create(front_end::Front front);

    std::string_view name() const override { return "Demo"; }
};

}  // namespace attract
