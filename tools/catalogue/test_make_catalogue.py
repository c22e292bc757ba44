"""Selection and output rules of make_catalogue.py, on small made-up inputs."""
import json
import unittest

import make_catalogue as mc


class CleanName(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("  Rust ", "Rust"),
            ("Atelier Ryza 2: Lost Legends &amp; the Secret Fairy", "Atelier Ryza 2: Lost Legends & the Secret Fairy"),
            ("&gt;observer_", ">observer_"),
            ("DARK SOULS™ III", "DARK SOULS™ III"),
            (None, ""),
            (17, ""),
        ]
        for raw, expected in cases:
            with self.subTest(raw=raw):
                self.assertEqual(mc.clean_name(raw), expected)


class IsGameRow(unittest.TestCase):
    def test_cases(self):
        non_games = {431960}
        cases = [
            (10, "Counter-Strike", 5, True),
            (431960, "Wallpaper Engine", 5, False),         # Steam lists it as software
            (11, "Some Game", 0, False),                     # never reviewed
            (12, "", 5, False),
            (13, "Resident Evil 3: Raccoon City Demo", 5, False),
            (14, "Demonologist", 5, True),                   # "demo" inside a word
            (15, "Book of Demons", 5, True),
            (16, "Z1 Battle Royale: Test Server", 5, False),
            (17, "The Test", 5, True),
            (18, "SteamVR", 5, False),
            (19, "Some Game Playtest", 5, False),
            (20, "Some Game Soundtrack", 5, False),
            (21, "Brawl Stars", 5, False),                   # mobile-only title
            (22, "Bad\x07Name", 5, False),
        ]
        for appid, name, reviews, expected in cases:
            with self.subTest(name=name):
                self.assertEqual(mc.is_game_row(appid, name, reviews, non_games), expected)


class Select(unittest.TestCase):
    apps = {
        1: ("One", 100),
        2: ("Two", 300),
        3: ("Three", 300),
        4: ("Four", 50),
        5: ("Wallpaper", 1000),
        6: ("Counter-Strike: Global Offensive", 10),
    }

    def test_most_reviewed_first_ties_by_appid_and_non_games_left_out(self):
        rows = mc.select(self.apps, {5}, [], rows=3)
        self.assertEqual(rows, [(2, "Two"), (3, "Three"), (1, "One")])

    def test_forced_title_is_in_and_placed_by_its_reviews(self):
        rows = mc.select(self.apps, {5}, mc.store_names([(6, "")], self.apps), rows=3)
        self.assertEqual(rows, [(2, "Two"), (3, "Three"), (6, "Counter-Strike: Global Offensive")])

    def test_forced_title_missing_from_the_data_comes_last(self):
        rows = mc.select(self.apps, {5}, [(99, "Overwatch 2")], rows=3)
        self.assertEqual(rows, [(2, "Two"), (3, "Three"), (99, "Overwatch 2")])

    def test_forced_title_already_ranked_is_not_repeated(self):
        rows = mc.select(self.apps, {5}, [(2, "Deux")], rows=3)
        self.assertEqual(rows, [(2, "Deux"), (3, "Three"), (1, "One")])

    def test_two_ids_sharing_a_name_both_stay(self):
        rows = mc.select({1: ("Same", 5), 2: ("Same", 4)}, set(), [], rows=2)
        self.assertEqual(rows, [(1, "Same"), (2, "Same")])


class StoreNames(unittest.TestCase):
    apps = {271590: ("Grand Theft Auto V", 100)}

    def test_the_review_list_names_a_title_it_holds_whatever_the_forced_list_says(self):
        self.assertEqual(mc.store_names([(271590, "GTA V / FiveM (GTA RP)")], self.apps),
                         [(271590, "Grand Theft Auto V")])

    def test_the_forced_list_names_a_title_the_review_list_lacks(self):
        self.assertEqual(mc.store_names([(2357570, "Overwatch 2")], self.apps), [(2357570, "Overwatch 2")])

    def test_a_title_named_by_neither_is_an_error(self):
        with self.assertRaises(mc.InputError):
            mc.store_names([(2357570, "")], self.apps)


class Render(unittest.TestCase):
    def test_one_object_a_line_with_the_four_members(self):
        text = mc.render([(730, "Counter-Strike 2"), (4000, "Garry's Mod")])
        self.assertTrue(text.startswith("[\n{") and text.endswith("}\n]\n"))
        self.assertEqual(len(text.splitlines()), 4)
        rows = json.loads(text)
        self.assertEqual(list(rows[0]), ["appid", "name", "cover", "hero"])
        self.assertEqual(rows[1]["cover"], "https://cdn.cloudflare.steamstatic.com/steam/apps/4000/library_600x900.jpg")
        self.assertEqual(rows[1]["hero"], "https://cdn.cloudflare.steamstatic.com/steam/apps/4000/library_hero.jpg")

    def test_names_keep_their_signs(self):
        self.assertIn("DARK SOULS™ III", mc.render([(374320, "DARK SOULS™ III")]))


if __name__ == "__main__":
    unittest.main()


class CarryOver(unittest.TestCase):
    def test_only_titles_the_data_set_lacks_are_carried(self):
        apps = {1: ("One", 100)}
        forced = [(2, "Forced")]
        carried = [(1, "One (old name)"), (2, "Forced (old name)"), (3, "Newer Game")]
        self.assertEqual(mc.carry_over(carried, apps, forced, set()), [(3, "Newer Game")])

    def test_an_id_steam_lists_as_a_non_game_is_dropped(self):
        carried = [(3, "Newer Game"), (431960, "Wallpaper Engine")]
        self.assertEqual(mc.carry_over(carried, {}, [], {431960}), [(3, "Newer Game")])

    def test_carried_titles_are_rows_after_the_reviewed_ones(self):
        apps = {1: ("One", 100), 2: ("Two", 50), 4: ("Four", 10)}
        forced = mc.carry_over([(3, "Newer Game")], apps, [], set())
        self.assertEqual(mc.select(apps, set(), forced, rows=3), [(1, "One"), (2, "Two"), (3, "Newer Game")])
