#include "other_user.h"

#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace paginor::test {

namespace {

constexpr uid_t kNobody = 65534;

bool IsRoot() {
    return ::geteuid() == 0;
}

} // namespace

bool ModesCanBeChecked() {
    return !IsRoot() || ::access("/usr/bin/setpriv", X_OK) == 0;
}

std::string WhereModesCount() {
    return IsRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

std::string RunWhereModesCount(const std::function<std::string()>& check) {
    if (!IsRoot())
        return check();
    int channel[2];
    if (::pipe(channel) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string said = "<could not become nobody>";
        if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
            ::setresuid(kNobody, kNobody, kNobody) == 0) {
            try {
                said = check();
            } catch (const std::exception& e) {
                said = std::string("<exception> ") + e.what();
            }
        }
        const ssize_t written = ::write(channel[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string said;
    char block[4096];
    for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) > 0;)
        said.append(block, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? said : "<crashed>";
}

OpenScratchDir::OpenScratchDir() {
    std::string pattern = "/tmp/paginor-open-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
}

OpenScratchDir::~OpenScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string OpenScratchDir::Folder(const std::string& name) const {
    const std::string folder = *this / name;
    std::filesystem::create_directories(folder);
    if (IsRoot() && ::chown(folder.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot hand " + folder + " to nobody");
    return folder;
}

} // namespace paginor::test
