/**
 * @file
 * Koine for hosts in C, and for bindings: devices are opened by URL and asked in lines of the dialect.
 *
 * @code
 * koine_device* camera;
 * char* answer;
 * if (koine_open("http://admin:secret@192.168.0.10", NULL, &camera, NULL) != KOINE_OK)
 *     return 1;
 * if (koine_request(camera, 1, "Login.cgi", &answer) == KOINE_OK)
 *     fputs(answer, stdout);
 * koine_free(answer);
 * koine_close(camera);
 * @endcode
 *
 * The rules below hold for every operation; an operation states only what it adds to them.
 *
 * 1. Ownership. What `koine_open` gives belongs to the caller until `koine_close`. Texts that come through
 *    a `char**`, or as a `char*` result, belong to the caller, who gives them back with `koine_free`. Texts
 *    that come as `const char*` stay where they are.
 * 2. Texts in are NUL-terminated, are read during the call only, and are neither kept nor changed.
 * 3. NULL. Every pointer may be NULL. A NULL device, URL or line is refused; a NULL place for a text means
 *    that the text is not wanted; any other NULL text counts as an empty one. Closing or freeing NULL does
 *    nothing.
 * 4. Results are the codes of ::koine_result, or the status with which the device refused a change.
 *    `koine_result_text` has words for them. No operation throws, ends the process or sets `errno` on
 *    purpose.
 * 5. Threads. Every operation may be called from any thread at any time; requests to one device wait for
 *    each other. Only `koine_close` needs that nobody else uses the device any more. With more than one
 *    connection a request may use threads of its own, which have ended when it returns.
 * 6. Stream users. `uid` is a number of the host's own choice for who asks: two streams of a device need two
 *    of them. Naming one for the first time creates its record, which lives as long as the device.
 *
 * Needs C89 or later, or C++.
 */
#ifndef KOINE_KOINE_H
#define KOINE_KOINE_H

#include <stddef.h>

/** Visibility of what the library exports. */
#if defined(__GNUC__)
#define KOINE_C_EXPORT __attribute__((visibility("default")))
#else
#define KOINE_C_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** What an operation came to. */
typedef enum koine_result {
    KOINE_OK = 1,              /**< answered */
    KOINE_NOT_BUILT = 0,       /**< no answer could be built: the stream may not be set up */
    KOINE_UNAUTHORIZED = -1,   /**< the device refused the user name or password */
    KOINE_REFUSED = -2,        /**< bad or refused input */
    KOINE_CANNOT_CONNECT = -3, /**< the device cannot be reached */
    KOINE_TIMEOUT = -4,        /**< no answer within the time limit */
    KOINE_BROKEN = -5,         /**< the connection or the answer was broken */
    KOINE_HTTP_ERROR = -6,     /**< the device answered with an HTTP error */
    KOINE_NO_RESOURCE = -8,    /**< something is missing: memory, a setting, an HTTP client */
    KOINE_NO_FUNCTION = -14    /**< the device does not have this function */
} koine_result;

/** One device. */
typedef struct koine_device koine_device;

/** What can be said about a device beyond its URL. Begin with ::KOINE_OPTIONS, then change what differs. */
typedef struct koine_options {
    size_t size;             /**< of this struct, as the caller knows it; set by ::KOINE_OPTIONS */
    const char* username;    /**< instead of the one in the URL */
    const char* password;    /**< instead of the one in the URL */
    const char* vendor;      /**< "TOVLIN..." and "ONLY_STREAM..." have meanings */
    const char* uri_pattern; /**< of stream URIs, like "rtsp://{address}:{rtsp_port}/{token}" */
    unsigned int rtsp_port;  /**< in stream URIs; 0 stands for 554 */
    int credentials_in_uri;  /**< not 0: stream URIs carry user name and password */
    unsigned int
        connections; /**< at a time, while much is asked; 0 stands for 2, with 1 nothing is asked ahead */
} koine_options;

/** The options of a device about which nothing more is known. */
#define KOINE_OPTIONS                                                                                        \
    { sizeof(koine_options), NULL, NULL, NULL, NULL, 0, 0, 0 }

/**
 * Makes the object for a device. Nothing is sent yet.
 * @param url where it is: "http://user:password@host:port"
 * @param options NULL for none
 * @param[out] device receives the object, on failure NULL
 * @param[out] problem on failure receives one line about what is wrong with URL or options, which never
 *             holds a password; otherwise, and when memory runs out, NULL
 * @retval KOINE_OK made
 * @retval KOINE_REFUSED URL or options cannot be used
 * @retval KOINE_NO_RESOURCE out of memory
 */
KOINE_C_EXPORT int koine_open(const char* url, const koine_options* options, koine_device** device,
                              char** problem);

/** Ends the object and all that belongs to it. */
KOINE_C_EXPORT void koine_close(koine_device* device);

/** Closes the connection to the device; the next request opens one. */
KOINE_C_EXPORT void koine_disconnect(koine_device* device);

/** "http://host:port", without user name and password; lives as long as the device. Empty for NULL. */
KOINE_C_EXPORT const char* koine_address(const koine_device* device);

/**
 * Answers one line of the dialect, from what is known or by asking the device.
 * @param device that is asked
 * @param uid who asks
 * @param line for example "Config.cgi?action=get&category=Video.*"
 * @param[out] answer receives the text; on failure one of the two error answers, "-35\nERROR: ..." for
 *             refused credentials and "-11\nERROR: ..." for all else; NULL when memory runs out and when the
 *             arguments are refused
 * @retval KOINE_OK answered; the text may still say that the device refuses, see `koine_status`
 * @return otherwise another ::koine_result, or the status with which the device refused a change
 */
KOINE_C_EXPORT int koine_request(koine_device* device, unsigned int uid, const char* line, char** answer);

/**
 * Learns the capabilities and all media profiles, and gives the stream user the device's scale of qualities.
 * Worth a call before a user reads or changes "Media." settings without having started a stream: qualities
 * are then those from 0 to 10 that streams use, and all profiles are there.
 * @retval KOINE_OK the capabilities are known; profiles are, if the device has any
 * @return otherwise what `koine_request` gave for the capabilities
 */
KOINE_C_EXPORT int koine_prepare_media(koine_device* device, unsigned int uid);

/** Requests that went to the device so far. A line that added none was answered from what is known. The count
 *  goes on from 0 after the largest number. */
KOINE_C_EXPORT unsigned int koine_requests_sent(const koine_device* device);

/** Those of them that failed or were refused. */
KOINE_C_EXPORT unsigned int koine_requests_failed(const koine_device* device);

/** @name Reading answers
 * @{ */

/** The status in the first line of an answer: 0 when all is well, and also when the text has none. */
KOINE_C_EXPORT int koine_status(const char* answer);

/** The value of a key, without quotes. NULL when the answer does not have it, or memory runs out. */
KOINE_C_EXPORT char* koine_value(const char* answer, const char* key);

/** Receives one key and its value, both valid during the call only. Any result but 0 ends the reading. */
typedef int (*koine_visitor)(const char* key, const char* value, void* context);

/**
 * Hands every key of an answer to `visit`, in byte order; none when the answer's status is a failure.
 * @retval KOINE_OK all were visited, or `visit` ended it
 * @retval KOINE_NO_RESOURCE out of memory; some may have been visited
 */
KOINE_C_EXPORT int koine_visit_values(const char* answer, koine_visitor visit, void* context);

/** @} */

/** What a result means, in a few words. Never NULL, never freed. */
KOINE_C_EXPORT const char* koine_result_text(int result);

/** Frees a text that an operation gave. */
KOINE_C_EXPORT void koine_free(char* text);

/** The version of the library, like "1.2.3". */
KOINE_C_EXPORT const char* koine_version(void);

/** @name Settings of the process
 * They hold for all devices, for requests that begin later.
 * @{ */

/**
 * Receives one line of diagnostics without its line end, passwords masked; valid during the call only.
 * Called on the thread that traces, never by two threads at once. It must not call operations on devices.
 */
typedef void (*koine_trace_sink)(const char* line, void* context);

/** Hands diagnostics to `sink`; NULL drops them, and so it is at the start. */
KOINE_C_EXPORT void koine_trace_to(koine_trace_sink sink, void* context);

/** Writes diagnostics to standard error. */
KOINE_C_EXPORT void koine_trace_to_standard_error(void);

/** Time limit of a whole request in milliseconds; 0 restores the default, 30,000. */
KOINE_C_EXPORT void koine_set_request_time_limit(unsigned int milliseconds);

/** Time limit for making a connection in milliseconds; 0 restores the default, 10,000. */
KOINE_C_EXPORT void koine_set_connect_time_limit(unsigned int milliseconds);

/** Whether devices that speak https must show a certificate that is signed and names them. Yes at the start.
 */
KOINE_C_EXPORT void koine_set_tls_verification(int verify);

/**
 * PEM file of the authorities to trust; NULL restores the system's own.
 * @retval KOINE_OK set
 * @retval KOINE_NO_RESOURCE out of memory; nothing was changed
 */
KOINE_C_EXPORT int koine_set_tls_authority_file(const char* path);

/**
 * The one public key that devices may have, like "sha256//" and its base64 digest; NULL ends that.
 * @retval KOINE_OK set
 * @retval KOINE_NO_RESOURCE out of memory; nothing was changed
 */
KOINE_C_EXPORT int koine_set_tls_pinned_key(const char* key);

/** @} */

#ifdef __cplusplus
}
#endif

#endif
