/* A host in plain C: starts a stream and prints its URI and what it became.
 *
 *     host_in_c http://admin:secret@192.168.0.10
 */

#include <koine/koine.h>

#include <stdio.h>

static int print_pair(const char* key, const char* value, void* context) {
    fprintf((FILE*)context, "  %s=%s\n", key, value);
    return 0; /* go on */
}

/* Asks one line and gives the answer, or says what went wrong and gives NULL. */
static char* ask(koine_device* device, const char* line) {
    char* answer;
    const int result = koine_request(device, 1, line, &answer);
    if (result == KOINE_OK && koine_status(answer) == 0)
        return answer;
    fprintf(stderr, "%s: %s: %s (result %d, status %d)\n", koine_address(device), line,
            koine_result_text(result), result, koine_status(answer));
    koine_free(answer);
    return NULL;
}

static int watch(koine_device* device) {
    char* stream = NULL;
    char* answer = NULL;
    char* uri = NULL;
    int failed;
    char* started = ask(device, "Stream.cgi?action=set&StreamSetup.Stream=RTP-Unicast"
                                "&StreamSetup.Transport.Protocol=TCP&ProfileMode=AUTO"
                                "&StreamSetup.VideoEncoderConfiguration.Resolution.NxN=1280x720");
    if (started != NULL)
        stream = ask(device, "Stream.cgi?action=get");
    if (stream != NULL)
        answer = ask(device, "Onvif.cgi?action=GetStreamUri");
    uri = koine_value(answer, "GetStreamUriResponse.MediaUri.Uri");
    failed = uri == NULL;
    if (!failed) {
        printf("%s\n", uri);
        koine_visit_values(stream, print_pair, stdout);
    }
    koine_free(started);
    koine_free(stream);
    koine_free(answer);
    koine_free(uri);
    return failed;
}

int main(int argc, char** argv) {
    koine_device* device;
    char* problem;
    int failed;
    if (argc != 2) {
        fprintf(stderr, "usage: host_in_c URL\n");
        return 2;
    }
    koine_set_request_time_limit(10000);
    if (koine_open(argv[1], NULL, &device, &problem) != KOINE_OK) {
        fprintf(stderr, "%s\n", problem != NULL ? problem : "out of memory");
        koine_free(problem);
        return 2;
    }
    failed = watch(device);
    koine_close(device);
    return failed;
}
