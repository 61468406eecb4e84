#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

#include <optional>
#include <string>

namespace {

using support::ScopedEnv;

TEST(ConfigPath, FollowsTheVariablesInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> config, xdg, home;
        std::optional<std::string> expected;
    };
#ifdef __APPLE__
    const std::string home_rule = "/h/Library/Application Support/tavrel/settings.ini";
    const std::string xdg_rule = home_rule;
#else
    const std::string home_rule = "/h/.config/tavrel/settings.ini";
    const std::string xdg_rule = "/x/tavrel/settings.ini";
#endif
    const Case cases[] = {
        {"the file named by TAVREL_CONFIG", "/c/my.ini", "/x", "/h", "/c/my.ini"},
        {"a relative TAVREL_CONFIG as given", "conf/s.ini", std::nullopt, "/h", "conf/s.ini"},
        {"empty TAVREL_CONFIG", "", std::nullopt, "/h", home_rule},
        {"XDG folder", std::nullopt, "/x", "/h", xdg_rule},
        {"empty XDG folder", std::nullopt, "", "/h", home_rule},
        {"empty HOME", std::nullopt, std::nullopt, "", std::nullopt},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedEnv env({{"TAVREL_CONFIG", c.config}, {"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}});
        const auto path = settings::config_path();
        ASSERT_EQ(path.has_value(), c.expected.has_value()) << c.name;
        if (path) {
            EXPECT_EQ(path->string(), *c.expected) << c.name;
        }
    }
}

}  // namespace
