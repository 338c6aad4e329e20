#include "console/terminal/sound_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/terminal/sound_presence.h"

extern char** environ;

namespace testoria {

namespace {

// One order of the station: a kind and a tone, in a fixed number of bytes.
constexpr char orderStart = 'S', orderPlay = 'P', orderSilence = 'Q';
// One answer of the sound process.
constexpr char answerDevice = '1', answerNoDevice = '0';
constexpr std::size_t orderBytes = 1 + 3 * sizeof(double);
using OrderBytes = std::array<unsigned char, orderBytes>;

OrderBytes orderOf(char kind, const ScheduledTone& tone) {
    OrderBytes bytes{};
    bytes[0] = static_cast<unsigned char>(kind);
    std::memcpy(&bytes[1], &tone.hz, sizeof(double));
    std::memcpy(&bytes[1 + sizeof(double)], &tone.startTick, sizeof(double));
    std::memcpy(&bytes[1 + 2 * sizeof(double)], &tone.endTick, sizeof(double));
    return bytes;
}

ScheduledTone toneOf(const OrderBytes& bytes) {
    ScheduledTone tone;
    std::memcpy(&tone.hz, &bytes[1], sizeof(double));
    std::memcpy(&tone.startTick, &bytes[1 + sizeof(double)], sizeof(double));
    std::memcpy(&tone.endTick, &bytes[1 + 2 * sizeof(double)], sizeof(double));
    return tone;
}

std::vector<std::string> environmentNow() {
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    return environment;
}

// The group and the user the process was started by, for good: real,
// effective and saved alike, checked afterwards. Nothing else can be right,
// so the process ends when that cannot be done.
void keepOnlyTheUsersIdentity() {
    const gid_t group = ::getgid();
    const uid_t user = ::getuid();
    if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) _exit(1);
    gid_t rg = 0, eg = 0, sg = 0;
    uid_t ru = 0, eu = 0, su = 0;
    if (::getresgid(&rg, &eg, &sg) != 0 || ::getresuid(&ru, &eu, &su) != 0) _exit(1);
    if (rg != group || eg != group || sg != group || ru != user || eu != user || su != user) _exit(1);
}

// Signals as a new program has them, the terminal's files on /dev/null (the
// audio libraries' reports never reach the screen), the socket on
// descriptor 3 and no other descriptor of the station's, the user's own
// environment.
void startAfresh(int socket, const std::vector<std::string>& environment) {
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) _exit(1);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
    if (socket != 3 && ::dup2(socket, 3) != 3) _exit(1);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    ::close_range(4, ~0U, 0);

    ::clearenv();
    for (const std::string& entry : environment) {
        auto eq = entry.find('=');
        if (eq != std::string::npos && eq > 0)
            ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}

bool sane(const ScheduledTone& tone) {
    return std::isfinite(tone.hz) && std::isfinite(tone.startTick) && std::isfinite(tone.endTick);
}

// Carries out one order of the station; `started` notes the first start.
void obey(AudioOutput& output, const OrderBytes& order, bool& started) {
    const ScheduledTone tone = toneOf(order);
    switch (static_cast<char>(order[0])) {
        case orderStart:
            started = true;
            output.start();
            break;
        case orderPlay:
            if (sane(tone)) output.play(tone);
            break;
        case orderSilence:
            output.silence();
            break;
        default:
            break;
    }
}

// The sound process's life: orders in, tones out, and an answer whenever
// the device has opened or gone. Ends when the station's end closes.
[[noreturn]] void serveTones(int socket, std::chrono::steady_clock::time_point tickZero,
                             const std::string& library) {
    {
        AudioOutput output(tickZero, {.library = library, .onlyWhereSoundIs = false});
        bool started = false;
        char told = 0;
        while (true) {
            // Looked at every few milliseconds only while the device opens.
            pollfd p{socket, POLLIN, 0};
            int ready = ::poll(&p, 1, started && output.stillOpening() ? 20 : -1);
            if (ready < 0 && errno != EINTR) break;
            const char state = output.hasDevice() ? answerDevice : answerNoDevice;
            if (started && !output.stillOpening() && state != told) {
                told = state;
                ::send(socket, &state, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            if (ready <= 0) continue;
            OrderBytes order{};
            ssize_t n = ::recv(socket, order.data(), order.size(), 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            if (n == static_cast<ssize_t>(order.size())) obey(output, order, started);
        }
    }
    _exit(0);
}

}  // namespace

std::unique_ptr<SoundProcess> SoundProcess::fork(std::chrono::steady_clock::time_point tickZero,
                                                 const AudioLoading& loading) {
    const std::vector<std::string> environment = loading.environment.value_or(environmentNow());
    if (loading.onlyWhereSoundIs && !machineHasSound(SoundPlaces::ofUserWith(environment))) return nullptr;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(ends[0]);
        keepOnlyTheUsersIdentity();
        startAfresh(ends[1], environment);
        serveTones(3, tickZero, loading.library);
    }
    ::close(ends[1]);
    return std::unique_ptr<SoundProcess>(new SoundProcess(pid, ends[0]));
}

SoundProcess::~SoundProcess() {
    ::close(socket_);
    // It ends once it sees the closed socket; one that does not within half
    // a second (stopped, or stuck in its library) is ended.
    for (int i = 0; i < 50; ++i) {
        pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void SoundProcess::send(char kind, const ScheduledTone& tone) {
    if (gone_) return;
    const OrderBytes order = orderOf(kind, tone);
    if (::send(socket_, order.data(), order.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return;
    // A full socket drops the tone; a closed one means the process is gone.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOBUFS) {
        gone_ = true;
        device_ = false;
    }
}

void SoundProcess::start() {
    if (started_) return;
    started_ = true;
    send(orderStart, {});
}

void SoundProcess::play(const ScheduledTone& tone) {
    send(orderPlay, tone);
}

void SoundProcess::silence() {
    send(orderSilence, {});
}

void SoundProcess::readAnswers() {
    char answers[16];
    while (!gone_) {
        ssize_t n = ::recv(socket_, answers, sizeof answers, MSG_DONTWAIT);
        if (n == 0) {
            gone_ = true;
            device_ = false;
        } else if (n > 0) {
            // Each answer is one byte of its own; the last says how it is now.
            device_ = answers[0] == answerDevice;
        } else {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                gone_ = true;
                device_ = false;
            }
            return;
        }
    }
}

bool SoundProcess::hasDevice() {
    readAnswers();
    return device_ && !gone_;
}

}  // namespace testoria
