// The main() of every gtest suite. Like the programs (a Qt application object does the same), a
// suite takes its locale from the environment, so a suite registered to run under a decimal-comma
// locale really runs under it. Such a run sets VELTANO_EXPECT_DECIMAL_COMMA and ends at once when
// the locale is missing, rather than passing under "C".

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (std::getenv("VELTANO_EXPECT_DECIMAL_COMMA")) {
        const std::lconv* conventions = std::localeconv();
        if (!conventions || std::strcmp(conventions->decimal_point, ",") != 0) {
            std::fprintf(stderr,
                         "no decimal-comma locale: LC_ALL=%s is not installed "
                         "(scripts/install-deps.sh makes de_DE.UTF-8)\n",
                         std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "");
            return 1;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
