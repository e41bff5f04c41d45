// The tests' small world-boards server as a process, for the whole-process checks: writes its address to
// the file named first, then serves until SIGTERM. SIGUSR1 makes it refuse submissions (503), SIGUSR2 take
// them again; each submission it counted is printed as "submission ID TICKET SCORE".
#include "social/fake_boards.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <set>

namespace {
volatile std::sig_atomic_t stop = 0, refuse = 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: fake_boards ADDRESS_FILE\n";
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGUSR1, [](int) { refuse = 1; });
    std::signal(SIGUSR2, [](int) { refuse = 0; });
    testing_support::FakeBoards boards;
    {
        std::ofstream(std::string(argv[1]) + ".tmp") << boards.base() << '\n';
        std::rename((std::string(argv[1]) + ".tmp").c_str(), argv[1]);
    }
    std::set<std::string> told;
    while (stop == 0) {
        boards.set_refuse_submissions(refuse != 0);
        for (const auto& [id, s] : boards.submissions())
            if (told.insert(id).second)
                std::cout << "submission " << id << ' ' << s.ticket << ' ' << s.score << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
