"""The Python package against the simulated device."""

import os
import pathlib
import re
import threading
import unittest

import koine
from simulated import PASSWORD, Simulated

DEAD_URL = "http://127.0.0.1:9"


class Opening(unittest.TestCase):
    def test_a_url_that_cannot_be_used_is_told_without_its_password(self):
        with self.assertRaises(ValueError) as raised:
            koine.open(f"ftp://admin:{PASSWORD}@host")
        self.assertIn("must begin with http://", str(raised.exception))
        self.assertNotIn(PASSWORD, str(raised.exception))

    def test_options_that_cannot_be_used_are_told(self):
        with self.assertRaisesRegex(ValueError, "host"):
            koine.open("http://127.0.0.1", uri_pattern="rtsp://{host}")

    def test_a_nul_is_refused_and_not_cut_at(self):
        with self.assertRaisesRegex(ValueError, "NUL"):
            koine.open("http://127.0.0.1\0.example")
        with koine.open(DEAD_URL) as device, self.assertRaisesRegex(ValueError, "NUL"):
            device.request("Login.cgi\0")

    def test_the_address_shows_no_credentials(self):
        with koine.open(f"http://admin:{PASSWORD}@127.0.0.1:8080") as device:
            self.assertEqual(device.address, "http://127.0.0.1:8080")
            self.assertNotIn(PASSWORD, repr(device))

    def test_a_closed_device_can_no_longer_be_used(self):
        device = koine.open(DEAD_URL)
        device.close()
        device.close()
        with self.assertRaisesRegex(ValueError, "closed"):
            device.request("Login.cgi")
        self.assertEqual(repr(device), "<closed koine.Device>")


class Requests(unittest.TestCase):
    def test_a_line_is_answered_by_the_device_and_then_from_what_is_known(self):
        with Simulated(auth="digest") as dome:
            with koine.open(dome.with_password()) as device:
                answer = device.request("Login.cgi")
                self.assertEqual(answer["Product-Name"], "TL-4410 Dome")
                self.assertTrue(answer.text.startswith("0\nOK\n"))
                self.assertEqual(device.request("Login.cgi", uid=2), answer)
                self.assertEqual((device.requests_sent, device.requests_failed), (1, 0))
        self.assertEqual(dome.counters["connections"], 1)
        self.assertEqual(dome.counters["paths"], {"Login.cgi": 2})  # one of them without credentials

    def test_credentials_may_be_given_apart_from_the_url(self):
        with Simulated(auth="digest") as dome:
            with koine.open(dome.url, username="admin", password=PASSWORD) as device:
                self.assertEqual(device.request("Login.cgi")["User-Level"], "SUPERVISOR")

    def test_refused_credentials_are_an_error_of_their_own(self):
        with Simulated(auth="digest") as dome, koine.open(dome.with_password("wrong-one")) as device:
            with self.assertRaises(koine.AuthenticationError) as raised:
                device.request("Login.cgi")
        error = raised.exception
        self.assertEqual((error.result, error.status), (-1, -35))
        self.assertEqual(error.answer, "-35\nERROR: Authentication error.\n")
        self.assertRegex(str(error), r"^http://127\.0\.0\.1:\d+: Login\.cgi: the device refused the user name")
        self.assertNotIn("wrong-one", str(error))

    def test_an_unknown_line_is_not_supported(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            with self.assertRaises(koine.NotSupportedError) as raised:
                device.request("Nope.cgi")
            self.assertEqual(raised.exception.result, -14)
            self.assertIsInstance(raised.exception, koine.RefusedError)

    def test_a_status_of_the_device_is_a_refusal(self):
        with Simulated("--fault", r"answer=-12\nERROR: Busy.\n;path=PTZ") as dome:
            with koine.open(dome.url) as device, self.assertRaises(koine.RefusedError) as raised:
                device.request("PTZ.cgi?x=1")
        self.assertEqual((raised.exception.result, raised.exception.status), (1, -12))
        self.assertIn("status -12", str(raised.exception))

    def test_a_device_that_is_not_there_cannot_be_reached(self):
        with koine.open(DEAD_URL) as device, self.assertRaises(koine.UnreachableError) as raised:
            device.request("Login.cgi")
        self.assertEqual(raised.exception.result, -3)

    def test_a_hung_device_meets_the_time_limit(self):
        koine.set_request_time_limit(0.1)
        self.addCleanup(koine.set_request_time_limit, 0)
        with Simulated("--fault", "hang") as dome, koine.open(dome.url) as device:
            with self.assertRaises(koine.ResponseTimeoutError):
                device.request("Login.cgi")

    def test_texts_that_are_no_utf8_come_with_replacements(self):
        with Simulated("--fault", rb"answer=0\nOK\nA=".decode() + "\udcff" + r"\n;path=PTZ") as dome:
            with koine.open(dome.url) as device:
                self.assertEqual(device.request("PTZ.cgi")["A"], "\ufffd")

    def test_a_disconnected_device_connects_again(self):
        with Simulated() as dome:
            with koine.open(dome.url) as device:
                device.request("PTZ.cgi?stop=1")
                device.disconnect()
                device.request("PTZ.cgi?stop=1")
        self.assertEqual(dome.counters["connections"], 2)

    def test_threads_share_a_device_and_closing_waits_for_them(self):
        with Simulated("--fault", "delay=20") as dome:
            device = koine.open(dome.url)
            answers = []

            def ask(uid):
                answers.append(device.request("PTZ.cgi?stop=1", uid=uid).text)

            threads = [threading.Thread(target=ask, args=(uid,)) for uid in range(1, 5)]
            for thread in threads:
                thread.start()
            while device.requests_sent == 0:
                pass
            device.close()
            for thread in threads:
                thread.join()
        self.assertTrue(answers)
        self.assertEqual(set(answers), {answers[0]})


class Information(unittest.TestCase):
    def test_a_dome_tells_what_it_is(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            info = device.info()
        self.assertEqual((info.product, info.device, info.channels), ("TL-4410 Dome", "IP CAMERA", 1))
        self.assertEqual(info.encodings, ("MJPEG", "M.PEG4", "H.264"))
        self.assertIn("1280x720", info.sizes)
        self.assertEqual(info.login["User-Level"], "SUPERVISOR")
        self.assertEqual([profile.token for profile in info.profiles],
                         ["PROFILE-MAIN", "PROFILE-SECOND", "PROFILE-MOBILE"])
        main = info.profiles[0]
        self.assertEqual((main.size, main.frame_rate, main.quality, main.bitrate),
                         ((1920, 1080), 25.0, 6.0, 4000))
        self.assertEqual((main.live, main.encodings), ("ANY", ("JPEG", "MPEG4", "H264")))

    def test_every_model_can_be_asked(self):
        for model in ("analytics", "minimal", "nocapability", "onvif", "pell", "recorder", "videoserver"):
            with self.subTest(model), Simulated("--model", model) as peer, koine.open(peer.url) as device:
                info = device.info()
                self.assertTrue(info.product)
                self.assertTrue(info.profiles)

    def test_a_device_without_profiles_has_none(self):
        with Simulated("--model", "noprofiles") as peer, koine.open(peer.url) as device:
            self.assertEqual(device.info().profiles, ())


class Settings(unittest.TestCase):
    def test_settings_are_read_and_changed(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            device.set({"Video.I0.Brightness": 42, "Video.I0.Contrast": 43})
            self.assertEqual(device.get("Video.I0.Brightness"), {"Video.I0.Brightness": "42"})
            self.assertEqual(device.get("Video")["Video.I0.Contrast"], "43")

    def test_qualities_of_profiles_are_from_0_to_10(self):
        key = "Media.Profiles.Profile1.VideoEncoderConfiguration.Quality"
        with Simulated() as dome, koine.open(dome.url) as device:
            device.set({key: 7})
            self.assertEqual(device.get("Media")[key], "7")

    def test_a_value_cannot_bring_further_settings_along(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            before = device.get("Video.I0.Contrast")
            with self.assertRaises(koine.RefusedError):
                device.set({"Video.I0.Brightness": "50&Video.I0.Contrast=99"})
            self.assertEqual(device.get("Video.I0.Contrast"), before)

    def test_what_is_no_key_is_told(self):
        with koine.open(DEAD_URL) as device:
            for settings in ({}, {"": 1}, {"A=1&B": 1}, {"A B": 1}):
                with self.assertRaises(ValueError):
                    device.set(settings)
            self.assertEqual(device.requests_sent, 0)


class Streams(unittest.TestCase):
    def test_a_stream_is_set_up_as_asked(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            stream = device.stream(mode="AUTO", size=(1300, 750), fps=12, quality=7, bitrate=900)
        self.assertEqual(stream.uri, "rtsp://127.0.0.1:554/PROFILE-MAIN?encoding=H264&size=1280x720")
        self.assertEqual(stream.token, "PROFILE-MAIN")
        self.assertEqual(stream.values["Stream.Profile.RateControl.FrameRateLimit"], "12")
        self.assertEqual(stream.values["Stream.Profile.RateControl.BitrateLimit"], "900")

    def test_two_users_have_two_streams(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            self.assertEqual(device.stream(token="PROFILE-SECOND").token, "PROFILE-SECOND")
            self.assertEqual(device.stream(uid=2, mode="MOBILE").token, "PROFILE-MOBILE")

    def test_a_channel_of_a_recorder(self):
        with Simulated("--model", "recorder") as recorder, koine.open(recorder.url) as device:
            self.assertIn("/CH03-MAIN?", device.stream(channel=3).uri)

    def test_the_uri_follows_the_options(self):
        with Simulated() as dome:
            with koine.open(dome.url, rtsp_port=8554, uri_pattern="rtsp://{address}:{rtsp_port}/{token}") as device:
                self.assertEqual(device.stream().uri, "rtsp://127.0.0.1:8554/PROFILE-MAIN")

    def test_one_connection_is_enough_for_a_device_that_has_no_more(self):
        with Simulated() as dome, koine.open(dome.url, connections=1) as device:
            device.stream()
        self.assertEqual(dome.counters["connections"], 1)

    def test_what_a_set_up_line_cannot_hold_is_told(self):
        with koine.open(DEAD_URL) as device:
            for mistake in ({"mode": "auto"}, {"token": "a&b"}, {"encoding": "H 264"}, {"encoding": "VP9"},
                            {"mode": "AUTO", "token": "PROFILE-MAIN"}):
                with self.subTest(mistake), self.assertRaises(ValueError):
                    device.stream(**mistake)
            self.assertEqual(device.requests_sent, 0)

    def test_a_size_is_a_pair_or_a_text(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            for size in ((640, 480), "640x480"):
                values = device.stream(size=size).values
                self.assertEqual(values["Stream.Profile.Resolution.Width"], "640")

    def test_what_is_no_size_is_told(self):
        with koine.open(DEAD_URL) as device:
            for size in ("abc", "1280", "1280x", "0x720", "1280X720", " 1280x720", "1280x720\n", (), (1280,),
                         (1280, 720, 1), (1280, 0), (-1280, 720), (1280.0, 720.0), ("1280", "720"), 1280):
                with self.subTest(size), self.assertRaises(ValueError):
                    device.stream(size=size)
            self.assertEqual(device.requests_sent, 0)

    def test_an_unknown_token_changes_nothing_and_the_known_ones_are_named(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            with self.assertRaisesRegex(ValueError, "there are PROFILE-MAIN, PROFILE-SECOND, PROFILE-MOBILE$"):
                device.stream(token="XX", encoding="JPEG")
            self.assertEqual(device.info().profiles[0].encoding, "H264")
        with Simulated("--model", "noprofiles") as bare, koine.open(bare.url) as device:
            self.assertEqual(device.stream(token="XX").token, "XX")

    def test_a_token_is_looked_for_on_its_channel(self):
        with Simulated("--model", "recorder") as recorder, koine.open(recorder.url) as device:
            self.assertEqual(device.stream(channel=3, token="CH03-SUB").token, "CH03-SUB")

    def test_another_encoding_than_asked_for_is_told(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            with self.assertWarnsRegex(UserWarning, "has the encoding H264, not H265$"):
                device.stream(encoding="H265")

    def test_a_mode_that_stays_and_so_keeps_the_token_out_is_told(self):
        with Simulated() as dome, koine.open(dome.url) as device:
            device.stream(mode="MOBILE")
            with self.assertWarnsRegex(UserWarning, "has the profile PROFILE-MOBILE, not PROFILE-SECOND$"):
                device.stream(token="PROFILE-SECOND")
            self.assertEqual(device.stream(uid=2, token="PROFILE-SECOND").token, "PROFILE-SECOND")


class Process(unittest.TestCase):
    def test_diagnostics_go_to_the_sink_without_passwords(self):
        lines = []
        koine.trace_to(lines.append)
        with Simulated(auth="basic") as dome, koine.open(dome.with_password()) as device:
            with self.assertRaises(koine.KoineError):
                device.request("Nope.cgi")
        koine.trace_to(None)
        self.assertTrue(any("Nope.cgi" in line for line in lines), lines)
        self.assertFalse(any(PASSWORD in line for line in lines), lines)

    def test_a_time_limit_out_of_range_is_told(self):
        for seconds in (-1, 1e9, float("nan")):
            with self.assertRaises(ValueError):
                koine.set_request_time_limit(seconds)

    def test_tls_settings_are_taken(self):
        koine.set_tls_verification(True)
        koine.set_tls_authority_file(pathlib.Path("/nowhere"))
        koine.set_tls_authority_file(None)
        koine.set_tls_pinned_key(None)

    def test_the_package_has_the_version_of_the_library(self):
        self.assertEqual(koine.__version__, koine.library_version())
        project = os.environ.get("KOINE_PYPROJECT")
        if not project:
            self.skipTest("the package's description is not here")
        text = pathlib.Path(project).read_text()
        self.assertEqual(re.search(r'^version = "(.+)"', text, re.MULTILINE).group(1), koine.library_version())


if __name__ == "__main__":
    unittest.main()
