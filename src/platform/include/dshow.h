// Movie playback of the Windows stand-in. No decoder is offered: creating a filter graph fails
// with a NULL object, and the game's own no-movie path applies. The interfaces are declared so
// that the player compiles.
#pragma once

#include "objbase.h"

// Declares the DirectShow interfaces, value types and identifiers a movie player needs to build,
// run, watch and position a filter graph. Control starts from CLSID_FilterGraph, which names the
// object to create, and IGraphBuilder, which loads a file into it. The other interfaces are
// further views of that same graph, reached through QueryInterface with the IIDs at the end. Each
// view obtained holds its own COM reference and needs its own Release. All methods are pure
// virtual, so these are contracts without behaviour.
typedef LONG_PTR OAHWND;
typedef LONG OAEVENT;
typedef LONG OAFilterState;
typedef double REFTIME;
// Counts units of 100 nanoseconds, so 1.5 seconds is 15,000,000; REFTIME holds the same moment as
// 1.5.
typedef LONGLONG REFERENCE_TIME;

// State of a running graph (IMediaControl::GetState).
#define State_Stopped 0
#define State_Paused 1
#define State_Running 2
// Event code that GetEvent delivers when playback has reached the end.
#define EC_COMPLETE 0x01
// Flags for IMediaSeeking::SetPositions, one for each position. Rewinding passes a current
// position of 0 with AbsolutePositioning, and NoPositioning for the stop position so that it stays
// as it was.
#define AM_SEEKING_NoPositioning 0x0
#define AM_SEEKING_AbsolutePositioning 0x1

// Declared by name only: code including this header can pass pointers to these around but cannot
// call through them, not even Release.
struct IPin;
struct IBaseFilter;
struct IEnumFilters;

struct IGraphBuilder : IUnknown {
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** out) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** out) = 0;
    virtual HRESULT ConnectDirect(IPin* out, IPin* in, const void* mediaType) = 0;
    virtual HRESULT Reconnect(IPin* pin) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
    virtual HRESULT Connect(IPin* out, IPin* in) = 0;
    virtual HRESULT Render(IPin* out) = 0;
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
    virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** out) = 0;
    virtual HRESULT SetLogFile(DWORD_PTR file) = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;
};

// Derives straight from IUnknown, where Windows goes through IDispatch, as do the event, position,
// window, video and audio interfaces below. Calls match Windows in source form, not in vtable
// layout.
struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;
    // Takes a BSTR, which carries a length prefix, so a plain wide string literal will not do
    // here, unlike in IGraphBuilder::RenderFile.
    virtual HRESULT RenderFile(BSTR file) = 0;
    virtual HRESULT StopWhenReady() = 0;
};

struct IMediaEventEx : IUnknown {
    virtual HRESULT GetEventHandle(OAEVENT* handle) = 0;
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG timeoutMs) = 0;
    virtual HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) = 0;
    virtual HRESULT CancelDefaultHandling(LONG code) = 0;
    virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
    // Pairs with each successful GetEvent: pass back the same code and both parameters, since some
    // events carry allocated data in them.
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR p1, LONG_PTR p2) = 0;
    virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) = 0;
    virtual HRESULT SetNotifyFlags(LONG flags) = 0;
    virtual HRESULT GetNotifyFlags(LONG* flags) = 0;
};

struct IMediaSeeking : IUnknown {
    virtual HRESULT GetCapabilities(DWORD* caps) = 0;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* position) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
    virtual HRESULT SetRate(double rate) = 0;
    virtual HRESULT GetRate(double* rate) = 0;
};

// Covers much the same ground as IMediaSeeking, but in seconds as a double.
struct IMediaPosition : IUnknown {
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
    virtual HRESULT get_StopTime(REFTIME* time) = 0;
    virtual HRESULT put_StopTime(REFTIME time) = 0;
    virtual HRESULT put_Rate(double rate) = 0;
    virtual HRESULT get_Rate(double* rate) = 0;
};

struct IVideoWindow : IUnknown {
    virtual HRESULT put_Caption(BSTR caption) = 0;
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT get_WindowStyle(LONG* style) = 0;
    virtual HRESULT put_Visible(LONG visible) = 0;
    virtual HRESULT get_Visible(LONG* visible) = 0;
    // The owner is a window handle carried as an integer, which is why OAHWND is pointer-sized.
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND* owner) = 0;
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT put_FullScreenMode(LONG fullScreen) = 0;
};

struct IBasicVideo : IUnknown {
    virtual HRESULT get_SourceWidth(LONG* width) = 0;
    virtual HRESULT get_SourceHeight(LONG* height) = 0;
    virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
    virtual HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) = 0;
};

struct IBasicAudio : IUnknown {
    // Volume is in hundredths of a decibel, from -10000 (silence) to 0 (full), so -600 is 6 dB
    // down.
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;
    virtual HRESULT put_Balance(LONG balance) = 0;
    virtual HRESULT get_Balance(LONG* balance) = 0;
};

// Being inline, these constants can sit in a header included by many sources and still be one
// object each.
inline constexpr GUID CLSID_FilterGraph = {
    0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IGraphBuilder = {
    0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaControl = {
    0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaPosition = {
    0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBasicAudio = {
    0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IVideoWindow = {
    0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBasicVideo = {
    0x56A868B5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaEventEx = {
    0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaSeeking = {
    0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
