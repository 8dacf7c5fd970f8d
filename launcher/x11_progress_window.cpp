#include "x11_progress_window.h"

#include "utf8.h"

#include <algorithm>
#include <array>

namespace paginor {
namespace {

// Requests and predefined atoms of the core protocol.
enum : uint8_t {
    kCreateWindow = 1,
    kMapWindow = 8,
    kInternAtom = 16,
    kChangeProperty = 18,
    kOpenFont = 45,
    kCreateGc = 55,
    kPolyFillRectangle = 70,
    kImageText8 = 76,
};
enum : uint32_t {
    kAtomAtom = 4,
    kStringAtom = 31,
    kWmNameAtom = 39,
    kWmNormalHintsAtom = 40,
    kWmSizeHintsAtom = 41,
    kWmClassAtom = 67,
};
constexpr uint32_t kBackPixelValue = 0x2;
constexpr uint32_t kEventMaskValue = 0x800;
constexpr uint32_t kExposureMask = 0x8000;
constexpr uint32_t kForegroundValue = 0x4;
constexpr uint32_t kBackgroundValue = 0x8;
constexpr uint32_t kFontValue = 0x4000;
constexpr uint32_t kPositionAndFixedSizeHints = 4 | 8 | 16 | 32; // PPosition PSize PMin PMax

// The layout, for the core "fixed" font (6 by 13 pixels).
constexpr uint16_t kWidth = 440;
constexpr uint16_t kHeight = 96;
constexpr int16_t kMargin = 16;
constexpr int16_t kTextBaseline = 30;
constexpr int16_t kBarTop = 44;
constexpr uint16_t kBarHeight = 18;
constexpr uint16_t kBarWidth = kWidth - 2 * kMargin;
constexpr int16_t kPercentBaseline = 82;
constexpr size_t kCharacterWidth = 6;

constexpr uint32_t kBackgroundColour = 0xf2f2f2;
constexpr uint32_t kTroughColour = 0xd4d4d4;
constexpr uint32_t kBarColour = 0x2f6fb3;
constexpr uint32_t kTextColour = 0x202020;

// The core font and WM_NAME hold Latin-1: an ellipsis becomes three dots, other characters '?'.
std::string Latin1(const std::string& text) {
    std::string latin1;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t character = NextCharacter(text, pos);
        if (character == U'\u2026')
            latin1 += "...";
        else
            latin1 += character < 0x100 ? static_cast<char>(character) : '?';
    }
    return latin1;
}

// What of the text fits the window's width.
std::string FittedText(const std::string& text) {
    return Latin1(text).substr(0, kBarWidth / kCharacterWidth);
}

std::string InternAtom(std::string_view name) {
    return X11Request(kInternAtom)
        .Add16(static_cast<uint16_t>(name.size()))
        .Add16(0)
        .AddBytes(name)
        .Done();
}

uint32_t AtomOf(const X11Answers& answers, uint16_t sequence) {
    const auto reply = answers.replies.find(sequence);
    if (reply == answers.replies.end())
        return 0;
    const auto byte = [&](size_t i) {
        return uint32_t{static_cast<uint8_t>(reply->second[i])};
    };
    return byte(8) | byte(9) << 8 | byte(10) << 16 | byte(11) << 24;
}

std::string SetProperty(uint32_t window, uint32_t property, uint32_t type, uint8_t format,
                        std::string_view data) {
    return X11Request(kChangeProperty, 0 /* Replace */)
        .Add32(window)
        .Add32(property)
        .Add32(type)
        .Add8(format)
        .AddBytes(std::string_view("\0\0\0", 3))
        .Add32(static_cast<uint32_t>(data.size() / (format / 8)))
        .AddBytes(data)
        .Done();
}

// The values of a property of 32-bit format, in the connection's byte order.
std::string Words(std::initializer_list<uint32_t> values) {
    std::string bytes;
    for (const uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(value >> shift & 0xff);
    return bytes;
}

std::string CreateGc(uint32_t gc, uint32_t drawable, uint32_t mask,
                     std::initializer_list<uint32_t> values) {
    X11Request request(kCreateGc);
    request.Add32(gc).Add32(drawable).Add32(mask);
    for (const uint32_t value : values)
        request.Add32(value);
    return request.Done();
}

std::string FillRectangle(uint32_t window, uint32_t gc, int16_t x, int16_t y, uint16_t width,
                          uint16_t height) {
    return X11Request(kPolyFillRectangle)
        .Add32(window)
        .Add32(gc)
        .Add16(static_cast<uint16_t>(x))
        .Add16(static_cast<uint16_t>(y))
        .Add16(width)
        .Add16(height)
        .Done();
}

std::string DrawText(uint32_t window, uint32_t gc, int16_t x, int16_t y, std::string_view text) {
    return X11Request(kImageText8, static_cast<uint8_t>(text.size()))
        .Add32(window)
        .Add32(gc)
        .Add16(static_cast<uint16_t>(x))
        .Add16(static_cast<uint16_t>(y))
        .AddBytes(text)
        .Done();
}

} // namespace

std::unique_ptr<X11ProgressWindow> X11ProgressWindow::Open(const std::string& title,
                                                           const std::string& text,
                                                           std::chrono::milliseconds budget) {
    const auto deadline = X11Connection::Clock::now() + budget;
    std::unique_ptr<X11Connection> connection = X11Connection::Open(deadline);
    if (!connection)
        return nullptr;
    X11Connection& x = *connection;
    const X11Screen& screen = x.screen();

    // One round trip for the atoms a desktop's window manager reads and the font, which the
    // server may lack: the text is then left out, not the window.
    static constexpr std::array<std::string_view, 4> kAtomNames = {
        "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"};
    std::array<uint16_t, kAtomNames.size()> atomRequests{};
    for (size_t i = 0; i < kAtomNames.size(); ++i)
        atomRequests[i] = x.Send(InternAtom(kAtomNames[i]));
    const uint32_t font = x.NewId();
    static constexpr std::string_view kFontName = "fixed";
    const uint16_t fontRequest = x.Send(X11Request(kOpenFont)
                                            .Add32(font)
                                            .Add16(static_cast<uint16_t>(kFontName.size()))
                                            .Add16(0)
                                            .AddBytes(kFontName)
                                            .Done());
    const std::optional<X11Answers> answers = x.RoundTrip(deadline);
    if (!answers)
        return nullptr;
    std::array<uint32_t, kAtomNames.size()> atoms{};
    for (size_t i = 0; i < atoms.size(); ++i)
        atoms[i] = AtomOf(*answers, atomRequests[i]);
    const auto [netWmName, utf8String, windowType, dialogType] = atoms;

    std::unique_ptr<X11ProgressWindow> progress(
        new X11ProgressWindow(std::move(connection), FittedText(text)));
    const uint32_t window = progress->window_ = x.NewId();
    const auto x0 = static_cast<int16_t>(std::max(0, (screen.width - kWidth) / 2));
    const auto y0 = static_cast<int16_t>(std::max(0, (screen.height - kHeight) / 2));
    x.Send(X11Request(kCreateWindow, 0 /* the parent's depth */)
               .Add32(window)
               .Add32(screen.root)
               .Add16(static_cast<uint16_t>(x0))
               .Add16(static_cast<uint16_t>(y0))
               .Add16(kWidth)
               .Add16(kHeight)
               .Add16(0) // border
               .Add16(1) // InputOutput
               .Add32(0) // the parent's visual
               .Add32(kBackPixelValue | kEventMaskValue)
               .Add32(screen.Pixel(kBackgroundColour))
               .Add32(kExposureMask)
               .Done());
    x.Send(SetProperty(window, kWmNameAtom, kStringAtom, 8, Latin1(title)));
    if (netWmName && utf8String)
        x.Send(SetProperty(window, netWmName, utf8String, 8, title));
    x.Send(SetProperty(window, kWmClassAtom, kStringAtom, 8,
                       std::string_view("paginor\0Paginor", 16)));
    x.Send(
        SetProperty(window, kWmNormalHintsAtom, kWmSizeHintsAtom, 32,
                    Words({kPositionAndFixedSizeHints, uint32_t(x0), uint32_t(y0), kWidth, kHeight,
                           kWidth, kHeight, kWidth, kHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    if (windowType && dialogType)
        x.Send(SetProperty(window, windowType, kAtomAtom, 32, Words({dialogType})));

    progress->barGc_ = x.NewId();
    x.Send(CreateGc(progress->barGc_, window, kForegroundValue, {screen.Pixel(kBarColour)}));
    progress->troughGc_ = x.NewId();
    x.Send(CreateGc(progress->troughGc_, window, kForegroundValue, {screen.Pixel(kTroughColour)}));
    if (!answers->errors.count(fontRequest)) {
        progress->textGc_ = x.NewId();
        x.Send(CreateGc(progress->textGc_, window, kForegroundValue | kBackgroundValue | kFontValue,
                        {screen.Pixel(kTextColour), screen.Pixel(kBackgroundColour), font}));
    }
    x.Send(X11Request(kMapWindow).Add32(window).Done());
    progress->Draw(0);
    if (x.broken())
        return nullptr;
    return progress;
}

X11ProgressWindow::X11ProgressWindow(std::unique_ptr<X11Connection> connection, std::string text)
    : connection_(std::move(connection)), text_(std::move(text)) {}

void X11ProgressWindow::Show(double fraction) {
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    const bool uncovered = connection_->TakeEvents();
    if (percent != shown_ || uncovered)
        Draw(percent);
}

void X11ProgressWindow::Draw(int percent) {
    shown_ = percent;
    X11Connection& x = *connection_;
    const auto done = static_cast<uint16_t>(kBarWidth * percent / 100);
    if (done > 0)
        x.Send(FillRectangle(window_, barGc_, kMargin, kBarTop, done, kBarHeight));
    if (done < kBarWidth)
        x.Send(FillRectangle(window_, troughGc_, static_cast<int16_t>(kMargin + done), kBarTop,
                             static_cast<uint16_t>(kBarWidth - done), kBarHeight));
    if (textGc_ != 0) {
        x.Send(DrawText(window_, textGc_, kMargin, kTextBaseline, text_));
        x.Send(
            DrawText(window_, textGc_, kMargin, kPercentBaseline, std::to_string(percent) + "%"));
    }
}

} // namespace paginor
