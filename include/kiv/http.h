/* An asynchronous HTTP/1.1 client, without TLS.
 *
 * One request is one session: open it, set its options, send it, wait for its completion callback, query the results
 * and close it. The client has a thread of its own and needs no message loop. Except for kivHTTPStartup and
 * kivHTTPShutdown, every function here may be called on any thread.
 *
 * Callbacks run on a small pool of worker threads, one at a time for each session, and the session waits for them. No
 * callback may wait for the thread that calls kivHTTPShutdown.
 */
#ifndef KIV_HTTP_H
#define KIV_HTTP_H

#include "base.h"

typedef struct KivHttpSession KivHttpSession;

/* What a function returns, and how a session ended. Every code of a group carries the group's flag bit. */
typedef uint32_t KivHttpResult;
enum {
  KIV_HTTP_ERROR_CODE_OK = 0,
  KIV_HTTP_ERROR_CODE_NOT_MODIFIED = 1, /* Also a success: the server answered 304. */
  KIV_HTTP_ERROR_CODE_CANCEL = 2,
  KIV_HTTP_ERROR_CODE_SESSION_TIMEOUT = 3,

  KIV_HTTP_ERROR_CODE_INTERNAL_ERROR_FLAG = 0x10000,
  KIV_HTTP_ERROR_CODE_FAIL_RUN_EVENT_LOOP = 0x10001,
  KIV_HTTP_ERROR_CODE_NOT_INITIALIZED = 0x10002,
  KIV_HTTP_ERROR_CODE_NULL_EVENT_LOOP = 0x10003,
  KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY = 0x10004,
  KIV_HTTP_ERROR_CODE_FAIL_QUEUE_WORK = 0x10005,
  KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC = 0x10006,
  KIV_HTTP_ERROR_CODE_TIMER_ERROR = 0x10007,
  KIV_HTTP_ERROR_CODE_FAIL_OTHER = 0x100ff,

  KIV_HTTP_ERROR_CODE_MISC_FLAG = 0x20000,
  KIV_HTTP_ERROR_CODE_INVALID_URL = 0x20001,
  KIV_HTTP_ERROR_CODE_INVALID_ARG = 0x20002,
  KIV_HTTP_ERROR_CODE_INVALID_PROXY = 0x20003,
  KIV_HTTP_ERROR_CODE_INVALID_FORM_DATA = 0x20004,
  KIV_HTTP_ERROR_CODE_INVALID_REQUEST_HEADER = 0x20005, /* A bad range or date, or a line break in a header or name. */
  KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE = 0x20006,

  KIV_HTTP_ERROR_CODE_PROTOCOL_FLAG = 0x40000,
  KIV_HTTP_ERROR_CODE_INVALID_CONTENT_LENGTH = 0x40001,
  KIV_HTTP_ERROR_CODE_TOO_MANY_REDIRECT = 0x40002, /* Eleven redirects are followed. */
  KIV_HTTP_ERROR_CODE_SVR_RETURN_ERROR = 0x40003,  /* KIV_HTTP_INFO_STATUS_CODE tells which. */
  KIV_HTTP_ERROR_CODE_NOT_SUPPORT_HTTPS = 0x40004,
  KIV_HTTP_ERROR_CODE_METHOD_NOT_SUPPORT = 0x40005,
  KIV_HTTP_ERROR_CODE_PROXY_TYPE_NOT_SUPPORT = 0x40006,
  KIV_HTTP_ERROR_CODE_CONTENT_ENCODING_NOT_SUPPORT = 0x40007,
  KIV_HTTP_ERROR_CODE_FAIL_DECODE_CONTENT = 0x40008,
  KIV_HTTP_ERROR_CODE_FAIL_PARSE_RESPONSE = 0x40009, /* Also a compressed body that does not inflate. */

  KIV_HTTP_ERROR_CODE_NETWORK_FLAG = 0x80000,
  KIV_HTTP_ERROR_CODE_FAIL_CREATE_SOCKET = 0x80001,
  KIV_HTTP_ERROR_CODE_FAIL_START_DNS = 0x80002,
  KIV_HTTP_ERROR_CODE_HOST_NOT_FOUND = 0x80003,
  KIV_HTTP_ERROR_CODE_DNS_TIMEOUT = 0x80004,
  KIV_HTTP_ERROR_CODE_RECV_TIMEOUT = 0x80005,
  KIV_HTTP_ERROR_CODE_SEND_TIMEOUT = 0x80006,
  KIV_HTTP_ERROR_CODE_FAIL_CONNECT = 0x80007, /* Without a proxy, also an unknown host and a connect time-out. */
  KIV_HTTP_ERROR_CODE_FAIL_SEND = 0x80008,
  KIV_HTTP_ERROR_CODE_FAIL_RECV = 0x80009,
  KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_CONNECT = 0x80011,
  KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_SEND = 0x80012,
  KIV_HTTP_ERROR_CODE_CONNECT_PROXY_FAIL_RECV = 0x80013,
  KIV_HTTP_ERROR_CODE_CONNECT_PROXY_HOST_NOT_FOUND = 0x80014,
  KIV_HTTP_ERROR_CODE_CONNECT_PROXY_SVR_DENY = 0x80015,

  KIV_HTTP_ERROR_CODE_FILE_SYSTEM_FLAG = 0x100000,
  KIV_HTTP_ERROR_CODE_FAIL_CREATE_DIRECTORY = 0x100001,
  KIV_HTTP_ERROR_CODE_FAIL_OPEN_RESPONSE_FILE = 0x100002,
  KIV_HTTP_ERROR_CODE_FAIL_WRITE_RESPONSE_FILE = 0x100003,
  KIV_HTTP_ERROR_CODE_FAIL_OPEN_UPLOAD_FILE = 0x100004,
  KIV_HTTP_ERROR_CODE_FAIL_GET_UPLOAD_FILE_STAT = 0x100005,
  KIV_HTTP_ERROR_CODE_FAIL_READ_UPLOAD_FILE = 0x100006
};

enum { KIV_HTTP_METHOD_GET = 1, KIV_HTTP_METHOD_POST = 2, KIV_HTTP_METHOD_HEAD = 3 };

enum { KIV_HTTP_PROXY_NONE = 0, KIV_HTTP_PROXY_HTTP = 1, KIV_HTTP_PROXY_SOCKS5 = 2 };

/* The client copies the record and its texts. A proxy needs a host and a port, or the session fails with
 * KIV_HTTP_ERROR_CODE_INVALID_PROXY. An HTTP proxy is asked for a tunnel with CONNECT and takes Basic credentials. */
typedef struct KivHttpProxyInfo {
  uint32_t type; /* KIV_HTTP_PROXY_* */
  const char* host;
  uint16_t port;
  const char* user;     /* Null or empty for no authentication. */
  const char* password; /* May be null. */
  const char* domain;   /* Not used. */
} KivHttpProxyInfo;

/* The callbacks of a session. `user` is the value given to kivHTTPOpen; texts and data last for the call only. */
typedef void (*KivHttpConnectingCallback)(KivHttpSession* session, void* user, const char* url);
typedef void (*KivHttpConnectedCallback)(KivHttpSession* session, void* user, const char* peer_address);
/* Before the first bytes of a wanted body. An end of UINT64_MAX is an open one; the length is 0 when unknown. */
typedef void (*KivHttpDownloadStartCallback)(KivHttpSession* session, void* user, const char* url, uint64_t range_start,
                                             uint64_t range_end, uint64_t content_length);
typedef void (*KivHttpRedirectCallback)(KivHttpSession* session, void* user, const char* location, const char* url);
/* One decoded piece of a wanted body, with its offset in the resource. */
typedef void (*KivHttpDataCallback)(KivHttpSession* session, void* user, uint64_t offset, const char* data,
                                    int32_t length);
/* Exactly once for each session that was sent. */
typedef void (*KivHttpCompleteCallback)(KivHttpSession* session, void* user, KivHttpResult result);
/* Before each piece of the request is written; the counts include the header. Runs on the client's own thread and
 * holds up every session meanwhile. */
typedef void (*KivHttpUploadProgressCallback)(KivHttpSession* session, void* user, uint64_t sent, const char* data,
                                              int32_t length, uint64_t total);

enum { KIV_HTTP_PRIORITY_LOW = 100, KIV_HTTP_PRIORITY_NORMAL = 1000, KIV_HTTP_PRIORITY_HIGH = 10000 };

enum { KIV_HTTP_CONNECTION_KEEP_ALIVE = 1, KIV_HTTP_CONNECTION_CLOSE = 2 };

/* The options of kivHTTPSetOption, each with the arguments that follow it. They travel through "...", so an int64_t
 * has to be passed as one. A flag is an int, off by default. Texts and data are copied; unless stated otherwise a null
 * or empty text restores the default. A body is "wanted" when its status is 200 or 206. */
enum {
  /* flag: read the body of a redirect before following it. */
  KIV_HTTP_OPTION_REDIRECT_BODY = 1,
  /* uint32_t: accepted and ignored. */
  KIV_HTTP_OPTION_SPARE_VALUE = 2,
  /* int32_t ms: for resolving the name and connecting, through a proxy the handshake with it too; 15000 by default. */
  KIV_HTTP_OPTION_CONNECT_TIMEOUT = 3,
  /* int32_t ms: for each single write and read, 30000 by default. */
  KIV_HTTP_OPTION_TRANSFER_TIMEOUT = 4,
  /* int32_t ms: for the whole session from when it leaves the queue; none by default. */
  KIV_HTTP_OPTION_SESSION_TIMEOUT = 5,

  /* path: save a wanted body there, when its status is 200 or 206. An existing file is replaced, and a missing one
   * made, only on success, except that a resumed or ranged download is written in place. */
  KIV_HTTP_OPTION_TARGET_FILE = 101,
  /* flag: save a body of status 200 or 206 under a free name in the download folder; see KIV_HTTP_INFO_FILE_PATH.
   * Clears the target. */
  KIV_HTTP_OPTION_SAVE_TO_FILE = 102,
  /* int64_t first, int64_t last: the bytes to ask for. (0, 0) is all, (n, -1) from n on, (0, -n) the last n. */
  KIV_HTTP_OPTION_RANGE = 103,
  /* int64_t seconds since 1970-01-01 UTC; 0 for none. */
  KIV_HTTP_OPTION_IF_MODIFIED_SINCE = 104,
  /* text */
  KIV_HTTP_OPTION_IF_NONE_MATCH = 105,
  /* text, not null or empty: cookies that go before the stored ones. Not sent after a redirect to another host. */
  KIV_HTTP_OPTION_COOKIE = 106,
  /* text: any type by default. */
  KIV_HTTP_OPTION_ACCEPT = 107,
  /* text */
  KIV_HTTP_OPTION_USER_AGENT = 108,
  /* int32_t KIV_HTTP_CONNECTION_*: keep-alive by default. */
  KIV_HTTP_OPTION_CONNECTION = 109,
  /* flag: send no stored cookies. Those that the response sets are still stored. */
  KIV_HTTP_OPTION_SKIP_COOKIE_STORE = 110,
  /* flag: do not offer gzip and deflate. */
  KIV_HTTP_OPTION_IDENTITY_ENCODING = 111,
  /* flag: ask only for what the target file does not hold yet. */
  KIV_HTTP_OPTION_RESUME = 112,
  /* flag: compute KIV_HTTP_INFO_MD5. */
  KIV_HTTP_OPTION_MD5 = 113,
  /* flag: the body of every status is wanted. One that is not saved to a file stays in memory. */
  KIV_HTTP_OPTION_BODY_FOR_ANY_STATUS = 114,
  /* text: accepted and ignored. */
  KIV_HTTP_OPTION_SPARE_TEXT = 115,
  /* text: the Host header until the first redirect; by default the URL's host, without its port. */
  KIV_HTTP_OPTION_HOST = 116,
  /* text: "no-cache" by default. */
  KIV_HTTP_OPTION_CACHE_CONTROL = 117,

  /* name, printf format, its arguments: adds a header. Cookie and Authorization are not sent after a redirect to
   * another host. */
  KIV_HTTP_OPTION_HEADER = 190,
  /* A POST sends its form when it has one, else its body, else its upload file. A form of fields alone is URL-encoded;
   * with a file or data it is multipart. */
  /* name, printf format or null, its arguments: adds a form field. */
  KIV_HTTP_OPTION_FORM_FIELD = 191,
  /* name, path or null, file name or null (the path's last component): adds a file to the form. An empty path sends
   * an empty file; a null path is refused when the request is sent (KIV_HTTP_ERROR_CODE_INVALID_FORM_DATA). */
  KIV_HTTP_OPTION_FORM_FILE = 192,
  /* const void* data, int32_t length, not negative. */
  KIV_HTTP_OPTION_BODY = 193,
  /* path */
  KIV_HTTP_OPTION_UPLOAD_FILE = 194,
  /* name, const void* data, int32_t length, file name or null: adds data to the form as a file. */
  KIV_HTTP_OPTION_FORM_DATA = 195,

  /* int32_t KIV_HTTP_PRIORITY_*: normal by default. A session of high priority never waits in the queue. */
  KIV_HTTP_OPTION_PRIORITY = 201,
  /* flag: do not take an idle connection from the pool. */
  KIV_HTTP_OPTION_NO_POOL = 202,
  /* const KivHttpProxyInfo*: null connects directly, even when there is a default proxy. */
  KIV_HTTP_OPTION_PROXY = 203,
  /* flag: wait behind the sessions of the same priority. By default the newest goes first. */
  KIV_HTTP_OPTION_QUEUE_AT_TAIL = 204,
  /* flag force, int32_t idle ms, int32_t requests: how the connection is pooled after a success. With force it is
   * pooled although the server did not say keep-alive; numbers below 1 leave the choice to the server. */
  KIV_HTTP_OPTION_KEEP_ALIVE = 205,

  /* A callback of the matching type; null removes it. */
  KIV_HTTP_OPTION_ON_CONNECTING = 901,
  KIV_HTTP_OPTION_ON_CONNECTED = 902,
  KIV_HTTP_OPTION_ON_DOWNLOAD_START = 903,
  KIV_HTTP_OPTION_ON_REDIRECT = 904,
  KIV_HTTP_OPTION_ON_DATA = 906, /* What it takes is not kept in memory. */
  KIV_HTTP_OPTION_ON_COMPLETE = 907,
  KIV_HTTP_OPTION_ON_UPLOAD_PROGRESS = 908
};

enum { KIV_HTTP_ENCODING_NONE = 0, KIV_HTTP_ENCODING_GZIP = 1, KIV_HTTP_ENCODING_DEFLATE = 2 };

/* The ids of kivHTTPQueryInfo, each with the outputs that follow it. A null output is skipped. Texts and data belong
 * to the session and last until it is closed; a text that the response did not have is null. */
enum {
  KIV_HTTP_INFO_STATUS_CODE = 1, /* uint32_t* */
  KIV_HTTP_INFO_REASON = 2,      /* const char** */
  KIV_HTTP_INFO_RANGE_START = 3, /* int64_t*: as given to KIV_HTTP_OPTION_RANGE; 0 without a response. */
  KIV_HTTP_INFO_RANGE_END = 4,   /* int64_t*: likewise. */
  /* const char**, int32_t* length: what went neither to a file nor to the callback; of a download to a file whose
   * answer did not go there, such as an error page, its first MiB. */
  KIV_HTTP_INFO_BODY = 5,
  KIV_HTTP_INFO_FILE_PATH = 6,   /* const char**: where the body was saved. */
  KIV_HTTP_INFO_RESERVED = 7,    /* uint64_t*: always 0. */
  KIV_HTTP_INFO_SET_COOKIES = 8, /* const char**: each value ends with a NUL, and the list with a second one. */
  /* char* buffer, int32_t* size (required): "name : value\r\n" for every header, then "\r\n". The text is copied if it
   * fits with its NUL, else the buffer is left empty; *size becomes the size needed. */
  KIV_HTTP_INFO_ALL_HEADERS = 10,
  KIV_HTTP_INFO_CONTENT_LENGTH = 11,      /* uint64_t*: 0 when absent. */
  KIV_HTTP_INFO_URL = 12,                 /* const char**: as opened; null without a response. */
  KIV_HTTP_INFO_EFFECTIVE_URL = 13,       /* const char**: after redirects; null without a response. */
  KIV_HTTP_INFO_CONTENT_RANGE_START = 14, /* uint64_t* */
  KIV_HTTP_INFO_CONTENT_RANGE_END = 15,   /* uint64_t* */
  KIV_HTTP_INFO_CONTENT_RANGE_TOTAL = 16, /* uint64_t* */
  KIV_HTTP_INFO_LAST_MODIFIED = 17,       /* int64_t*: seconds since 1970-01-01 UTC; 0 when absent or unreadable. */
  KIV_HTTP_INFO_ETAG = 18,                /* const char** */
  /* const char* name, char* buffer, int32_t* size (required): the first header of that name, in any letter case,
   * copied as for KIV_HTTP_INFO_ALL_HEADERS. Without one, *size is 0 and the information is not available. */
  KIV_HTTP_INFO_HEADER = 19,
  KIV_HTTP_INFO_DECODED_SIZE = 20,     /* uint64_t*: the body's size after inflating. */
  KIV_HTTP_INFO_CONTENT_ENCODING = 21, /* uint32_t*: KIV_HTTP_ENCODING_* */
  KIV_HTTP_INFO_MD5 = 22               /* uint8_t[16]: of the body received; zeros without KIV_HTTP_OPTION_MD5. */
};

enum {
  /* How many downloads, and separately how many POSTs, run at once: 3 to 9, and 0 for the default of 6. */
  KIV_HTTP_CONFIG_MAX_RUNNING = 1,
  /* How many requests a connection carries when neither session nor server says; 0, the default, for no limit. */
  KIV_HTTP_CONFIG_KEEP_ALIVE_REUSE = 2
};

enum { KIV_HTTP_LOG_ERROR = 1000, KIV_HTTP_LOG_INFO = 2000, KIV_HTTP_LOG_TRACE = 3000 };

/* Called on whichever thread writes the line, with the tag "kivhttp". Cookies and credentials are masked. */
typedef void (*KivHttpLogCallback)(int32_t level, const char* tag, const char* message);

/* Starts the client, or counts one more user of it. Returns KIV_HTTP_ERROR_CODE_FAIL_RUN_EVENT_LOOP when its thread
 * cannot be started; the call still counts, and the next one tries again. Call this and kivHTTPShutdown from one
 * thread, and never from a callback. */
KIV_API KivHttpResult kivHTTPStartup(void);

/* Undoes one kivHTTPStartup. The last one cancels every session that was sent, waits for their completion callbacks
 * and forgets the cookies, the default proxy, the download folder and the choice of sockets. Returns 0. */
KIV_API KivHttpResult kivHTTPShutdown(void);

/* Sets a KIV_HTTP_CONFIG_* value, which outlives a shutdown; allowed at any time. Returns 0, or -1 for another key. */
KIV_API int32_t kivHTTPSetConfig(int32_t key, uint32_t value);

/* Sets the log callback; null stops logging. Allowed at any time. Returns 0. */
KIV_API KivHttpResult kivHTTPSetLogCallback(KivHttpLogCallback callback);

/* The next three return KIV_HTTP_ERROR_CODE_NOT_INITIALIZED while the client is not running. */

/* Sets the proxy that kivHTTPOpen gives to sessions without one of their own; null for none. */
KIV_API KivHttpResult kivHTTPSetDefaultProxy(const KivHttpProxyInfo* proxy);

/* Sets the folder for KIV_HTTP_OPTION_SAVE_TO_FILE, and creates it with its parents. With a null or empty path, and
 * after KIV_HTTP_ERROR_CODE_FAIL_CREATE_DIRECTORY, there is none and the system's temporary folder is used. */
KIV_API KivHttpResult kivHTTPSetDownloadDirectory(const char* path);

/* Whether sockets go through the layered Winsock providers that other software installed. By default they do not. */
KIV_API KivHttpResult kivHTTPSetUseThirdLSP(bool use);

/* Copies the download folder, with forward slashes and one at its end, or "" when there is none, and sets *size to the
 * size needed with the NUL. Returns KIV_HTTP_ERROR_CODE_FAIL_OTHER for a null argument, and for a buffer that is too
 * small, which is left untouched. */
KIV_API KivHttpResult kivHTTPGetDownloadDirectory(char* buffer, int32_t* size);

/* Creates a session, which the caller owns until kivHTTPClose. A null `proxy` takes the default one. A bad method or
 * URL is reported on completion. Returns null when `on_complete` is null. */
KIV_API KivHttpSession* kivHTTPOpen(int32_t method, const char* url, const KivHttpProxyInfo* proxy, void* user,
                                    KivHttpCompleteCallback on_complete);

/* Sets a KIV_HTTP_OPTION_*: before the session is sent, and from one thread at a time. Returns
 * KIV_HTTP_ERROR_CODE_INVALID_ARG for a null or sent session, an unknown option or a rejected argument, and
 * KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY when no copy of the argument can be made; the session is then as it was. */
KIV_API KivHttpResult kivHTTPSetOption(KivHttpSession* session, int32_t option, ...);

/* Queues the session, once. After a result of 0 the completion callback runs exactly once, possibly before this
 * returns; after any other it does not. Returns KIV_HTTP_ERROR_CODE_FAIL_START_ASYNC when the client is not running or
 * is shutting down, and KIV_HTTP_ERROR_CODE_INVALID_ARG for a null session or one that was sent before. */
KIV_API KivHttpResult kivHTTPSendRequest(KivHttpSession* session);

/* Makes the session complete with KIV_HTTP_ERROR_CODE_CANCEL, unless it has ended already: at once when it is running,
 * and when its turn comes while it is queued. Returns KIV_HTTP_ERROR_CODE_INVALID_ARG for a null session. */
KIV_API KivHttpResult kivHTTPCancelRequest(KivHttpSession* session);

/* Reads a KIV_HTTP_INFO_*, on any thread. Once the completion callback has started, the answers, and the texts they
 * point to, are final and last until kivHTTPClose. Before that only a callback of the session sees the answer as it
 * stands, and a pointer is good only inside that callback; any other call is answered as if nothing had been received
 * yet. Returns KIV_HTTP_ERROR_CODE_QUERY_INFO_NOT_AVAILABLE when the session never got as far as receiving, and
 * KIV_HTTP_ERROR_CODE_INVALID_ARG for a null session, an unknown id or a missing required argument. */
KIV_API KivHttpResult kivHTTPQueryInfo(KivHttpSession* session, int32_t id, ...);

/* Frees a session that was never sent or whose completion callback has started; the callback itself may call this,
 * and the client need not be running any more. A session that is still under way is cancelled, and freed after its
 * completion callback. Returns KIV_HTTP_ERROR_CODE_INVALID_ARG for a null session, and
 * KIV_HTTP_ERROR_CODE_OUT_OF_MEMORY when memory runs out before the client takes it; the session is then still the
 * caller's, to close again. */
KIV_API KivHttpResult kivHTTPClose(KivHttpSession* session);

#endif
