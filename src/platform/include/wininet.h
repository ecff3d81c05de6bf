// HTTP requests and URL reads of the Windows stand-in.
//
// Every call is synchronous on the calling thread. InternetOpenUrlA and HttpSendRequestA finish
// the whole transfer into memory before they return; InternetReadFile and
// InternetQueryDataAvailable then serve that copy, so a read returns the count asked for unless
// the data ends. The receive time-out bounds the whole transfer (connect, request, reply head and
// body): a server that answers slowly, byte by byte, fails it as surely as one that says nothing.
// The connect time-out bounds the connect alone and never exceeds the receive time-out. A reply
// is kept in memory up to the caller's INTERNET_OPTION_MAX_REPLY_SIZE (64 MiB when none is set);
// a longer one ends the transfer with ERROR_FILE_TOO_LARGE, unless the caller reads only the head
// of a reply (INTERNET_OPTION_READ_REPLY_HEAD). Only http and https are spoken;
// nothing is cached; at most five redirects are followed.
//
// Closing a session, connection or request handle while a transfer runs under it on another
// thread ends that transfer at once, as WinInet does: the call that runs it fails with
// ERROR_INTERNET_OPERATION_CANCELLED.
//
// URLs are taken as the game writes them: trailing CR, LF and blanks are dropped, a leading
// "POST " sends the request as a POST, and blanks, control characters and bytes of 0x80 and up
// are percent-encoded.
#pragma once

#include "win32_types.h"

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
// This stand-in's own option: the largest reply body, in bytes (a DWORD), that a request keeps.
// A reply that announces or delivers more fails with ERROR_FILE_TOO_LARGE as soon as it does.
#define INTERNET_OPTION_MAX_REPLY_SIZE 0x10001
// This stand-in's own option: the reply body bytes (a DWORD; 0 none) a request reads, as a caller
// that reads no further than them sees a reply: the transfer ends once they have come, and
// succeeds; the rest of a longer body is not read, whatever it announces (its Content-Length
// header stays the server's). It takes the place of INTERNET_OPTION_MAX_REPLY_SIZE when both are
// set.
#define INTERNET_OPTION_READ_REPLY_HEAD 0x10002

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_HYPERLINK 0x00000400u
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100u

#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u

#define HTTP_STATUS_OK 200
#define HTTP_STATUS_NOT_FOUND 404

// GetLastError codes of failed calls (with ERROR_FILE_TOO_LARGE of win32_types.h).
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_REDIRECT_FAILED 12156L

// A session: the agent text, the proxy rule (PRECONFIG takes the environment's proxy, DIRECT
// none) and the time-outs its requests inherit.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// Time-outs in milliseconds and the reply size limit (a DWORD in the buffer) on a session,
// connection or request handle; requests take the values their session or connection has when
// they are made.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
// Fetches the URL. NULL when it cannot be fetched (GetLastError says why); a reply of any status
// is a success, HttpQueryInfoA gives the status.
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// A connection to host:port (0 = the service's default port). Nothing is sent until a request is.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR host, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request (with the optional body) and receives the whole reply.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);
// The status (as text, or as a DWORD with HTTP_QUERY_FLAG_NUMBER), the status text, the content
// type or the content length (text) of the reply. A missing header fails with
// ERROR_HTTP_HEADER_NOT_FOUND; a text that does not fit fails with ERROR_INSUFFICIENT_BUFFER and
// the size needed. On success *length is the text's length without its terminator.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD index);
// Copies up to `toRead` bytes of the reply; TRUE with 0 read at its end.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read);
// The bytes of the reply not read yet.
BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD available, DWORD flags, DWORD_PTR context);
BOOL InternetCloseHandle(HINTERNET handle);
// The text that explains the calling thread's last failed transfer (empty after a success): TRUE
// with *length its length, or ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL InternetGetLastResponseInfoA(LPDWORD error, LPSTR buffer, LPDWORD length);
// Nothing is cached, so there is never an entry to delete: FALSE with ERROR_FILE_NOT_FOUND.
BOOL DeleteUrlCacheEntryA(LPCSTR url);
