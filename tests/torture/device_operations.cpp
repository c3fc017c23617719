// The ready-made device class, and what hosts in C++ call.
#include "scenarios.h"

#include "devices/answer.h"
#include "devices/open_device.h"
#include "fuzz/fuzz_device.h"
#include "table_client.h"
#include "text/owned_text.h"

#include <boost/make_shared.hpp>

namespace koine::torture {
namespace {

constexpr const char* kHttpsUrl =
    "https://an-administrator:a%20long%20password@a-camera-with-a-name.example:8443";

constexpr OperationOn<DialectRequest> kDialect[] = {
    [](DialectRequest& d) { d.setUriPattern("rtsp://{address}:{rtsp_port}/a/longer/path/{token}"); },
    [](DialectRequest& d) { d.setRtspPort(8554); },
    [](DialectRequest& d) { d.setCredentialsInUri(true); },
    [](DialectRequest& d) { d.rtspPort(); },
    [](DialectRequest& d) { d.requestsSent(); },
    [](DialectRequest& d) { d.requestsFailed(); },
    [](DialectRequest& d) { d.deviceClass(); },
    [](DialectRequest& d) { d.probe(kUid); },
    [](DialectRequest& d) { d.syncProfileToken(kOther); },
    [](DialectRequest& d) {
        OwnedText text;
        d.requestCgi(kUid, const_cast<char*>("Login.cgi"), OutText(text), REQCGI_METHOD_GET,
                     REQCGI_CONNECTION_KEEP);
    },
    [](DialectRequest& d) {
        OwnedText text;
        d.requestCgi_1(kUid, const_cast<char*>("http://camera/Login.cgi"), OutText(text), REQCGI_METHOD_POST,
                       REQCGI_CONNECTION_CLOSE);
    },
    [](DialectRequest& d) {
        OwnedText text;
        d.handleParameter(kUid, const_cast<char*>("Stream.cgi?action=set&ProfileToken=TWO"), OutText(text));
    },
    [](DialectRequest& d) {
        OwnedText uri;
        d.buildStreamUri(kUid, "fe80::1%eth0", 80, "H264", "ULAW", 1280, 720, OutText(uri));
    },
};

boost::shared_ptr<fuzz::Device> makeCamera() {
    auto device = boost::make_shared<fuzz::Device>();
    fuzz::answerAsCamera(*device);
    device->set_server_address("camera");
    return device;
}

} // namespace

boost::shared_ptr<BaseRequest> makeTabled() { return makeCamera(); }

boost::shared_ptr<BaseRequest> makePell() {
    const auto device = makeCamera();
    device->setVendor("TOVLIN");
    device->answers["Login.cgi"] = "0\nOK\nProduct-Name=CAM-1\nProduct-ID=PELL\n";
    // No size of the second list is known: the one before it counts.
    device->answers["Capability.cgi"] += "Capability.Video.Mpeg4.Resolution=OTHER\n";
    return device;
}

boost::shared_ptr<BaseRequest> makeMachine() {
    const auto device = makeCamera();
    device->answers["Login.cgi"] = "0\nOK\nProduct-Name=CAM-1\nProduct-ID-Minor=NOCAP\n";
    device->answers["Machine.cgi"] =
        "0\nOK\nProduct.Type=a type that is too long to be kept in place\nProduct.ID=CAM\n"
        "Video.Format=MJPEG,MPEG4,H.264\nVideo.Resolution=CIF,4CIF,D1\nAudio.Input.Num=1\n";
    return device;
}

boost::shared_ptr<BaseRequest> makeVideoServer() {
    const auto device = makeCamera();
    device->answers["Capability.cgi"] =
        "0\nOK\nDevice=VIDEO SERVER\nID=an identity that is too long to be kept in place\nDeviceID=1\n"
        "Capability.Video.Resolution=CIF,4CIF\nCapability.Video.Jpeg.Resolution=QCIF,CIF\n";
    device->answers["Capability.cgi?action=get&channel=1"] = "0\nOK\nCapability.Audio.Input.Channel=1\n";
    return device;
}

boost::shared_ptr<BaseRequest> makeDialect() {
    prepareTable();
    return openDevice("http://admin:secret@camera");
}

void dialectOperations(Subject& subject) {
    callEach(kDialect, dynamic_cast<DialectRequest&>(*subject.device));
}

/// Making an object, setting it up and ending it.
void opening(Subject& /*subject*/) {
    DeviceOptions options;
    options.vendor = kLong;
    options.uriPattern = "rtsp://[{credentials}@]{address}/{token}";
    const boost::shared_ptr<DialectRequest> device = openDevice(kHttpsUrl, options);
    const DeviceUrl url = parseDeviceUrl(kHttpsUrl);
    url.serverAddress();
    url.shown();
    setUpDevice(*device, url, options);
}

void requestHelper(Subject& subject) {
    const Answer answer = request(*subject.device, kUid, "Config.cgi?action=get&category=Video.*");
    subject.results.push_back(answer.result);
    answer.status();
    answer.values();
}

} // namespace koine::torture
