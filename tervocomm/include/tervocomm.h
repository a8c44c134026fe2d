/* tervocomm: the link to a Tervo fiscal printer.
 *
 * Nine operations: open a link (USB, RS232 or Ethernet), close it, tell why
 * the last open failed, send one command, read its response, turn a result
 * code into a Slovak text, and abort a blocked send or read from another
 * thread. One setting beside them: a command's time limit.
 *
 * Texts cross this interface as NUL-terminated byte strings in code page 1250,
 * exactly as the printer sends and expects them. No call throws.
 *
 * Result codes: 0 is success; positive codes are the printer's own (after one,
 * the printer's parameters 27 and 17 hold its extended code and text);
 * negative codes are this library's, listed below.
 */
#ifndef TERVOCOMM_H
#define TERVOCOMM_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define TERVOCOMM_API __declspec(dllexport)
#else
#define TERVOCOMM_API __attribute__((visibility("default")))
#endif

/* An open link; opaque to the caller. */
typedef struct TervoLink TervoLink;

/* The library's own result codes. -1 is left free: the program uses it for
 * "unsupported job". */
enum TervoResult {
    TERVO_OK = 0,
    TERVO_E_NOT_OPEN = -2,         /* no link: null or closed handle */
    TERVO_E_TIMEOUT = -3,          /* the printer did not answer in time, resends included */
    TERVO_E_LINK_LOST = -4,        /* the connection broke during the exchange */
    TERVO_E_CHECKSUM = -5,         /* damaged frames even after every resend */
    TERVO_E_PORT_OPEN = -6,        /* the serial port does not exist or cannot be opened */
    TERVO_E_PORT_BUSY = -7,        /* the serial port is held by another program */
    TERVO_E_HOST_NOT_FOUND = -8,   /* the printer's host name cannot be resolved */
    TERVO_E_CONN_REFUSED = -9,     /* nothing listens at the printer's address */
    TERVO_E_ABORTED = -10,         /* tervo_abort was called */
    TERVO_E_BUFFER_TOO_SMALL = -11, /* the response does not fit the caller's buffer */
    TERVO_E_BAD_ARGUMENT = -12,    /* null or malformed argument (address text, port number) */
    TERVO_E_NO_RESPONSE = -13,     /* read before any command, or the last command got none */
    TERVO_E_PROTOCOL = -14,        /* the printer answered something this library does not understand */
    TERVO_E_TOO_LONG = -15,        /* command and arguments exceed what one frame carries */
    TERVO_E_PERMISSION = -16,      /* the serial port exists but this user may not open it */
    TERVO_E_CONNECT_TIMEOUT = -17, /* the printer's address did not accept the connection in time */
    TERVO_E_INTERNAL = -18,        /* out of memory or another failure inside the library */
    TERVO_E_UNREACHABLE = -19      /* no route to the printer's network or host */
};

/* The largest response text (without its terminating NUL). A buffer of
 * TERVO_MAX_RESPONSE + 1 bytes always holds a response. */
#define TERVO_MAX_RESPONSE 16383

/* The longest command text plus argument text that one command may carry. */
#define TERVO_MAX_COMMAND 16383

/* Default TCP port of a printer on Ethernet (also where tervo-sim listens). */
#define TERVO_DEFAULT_TCP_PORT 9101

/* How long one command may take at most, in milliseconds, unless
 * tervo_set_command_limit says otherwise: BUSY frames keep a slow command
 * alive, but not past this. */
#define TERVO_DEFAULT_COMMAND_LIMIT_MS 120000

/* 1: USB link through COM port `port` (speed and link address do not apply). */
TERVOCOMM_API TervoLink* tervo_open_usb(int port);

/* 2: RS232 link through COM port `port` at `baud` bit/s to the printer with
 * link address `linkAddress`. */
TERVOCOMM_API TervoLink* tervo_open_rs232(int port, int baud, unsigned char linkAddress);

/* 3: Ethernet link to "host" or "host:port" (IPv6 literals in brackets). */
TERVOCOMM_API TervoLink* tervo_open_ethernet(const char* address);

/* 4: closes the link and releases the handle. Waits for a send or read that
 * another thread is blocked in to return first. */
TERVOCOMM_API int tervo_close(TervoLink* link);

/* 5: why the last open on this thread returned null. `reserved` is ignored. */
TERVOCOMM_API int tervo_last_open_error(int reserved);

/* 8: sends one command and waits for the printer's answer. `arguments` may be
 * null (no arguments). Returns the command's result code. */
TERVOCOMM_API int tervo_send_command(TervoLink* link, const char* command, const char* arguments);

/* 9: copies the response text of the last command, NUL-terminated, into
 * `buffer`, writing at most `size` bytes. Returns the text's length, or a
 * negative code: TERVO_E_BUFFER_TOO_SMALL when text and NUL do not fit (the
 * buffer then holds the cut text, NUL-terminated, if size > 0). */
TERVOCOMM_API int tervo_read_response(TervoLink* link, char* buffer, unsigned int size);

/* 13: a Slovak text (CP1250) for `code`, NUL-terminated, at most `size` bytes.
 * Returns its length, or a negative value when the library has no text for
 * the code (the buffer then holds an empty text). */
TERVOCOMM_API int tervo_error_text(int code, char* buffer, unsigned int size);

/* 15: makes a send or read blocked in another thread return promptly with
 * TERVO_E_ABORTED. Safe against a concurrent tervo_close of the same handle as
 * long as the caller does not call it after tervo_close has returned. */
TERVOCOMM_API int tervo_abort(TervoLink* link);

/* A setting beside the nine operations: the most one command on `link` may
 * take, in milliseconds (at least 1), BUSY frames and resends included; a
 * command still unanswered then returns TERVO_E_TIMEOUT. Raise it for a
 * command that keeps the printer busy longer (a long report). Returns
 * TERVO_OK, TERVO_E_NOT_OPEN or TERVO_E_BAD_ARGUMENT. */
TERVOCOMM_API int tervo_set_command_limit(TervoLink* link, unsigned int milliseconds);

#ifdef __cplusplus
}
#endif

#endif /* TERVOCOMM_H */
