#include "game/data/pictures.h"

namespace game {

namespace {
std::vector<std::string> WithPrefix(std::initializer_list<const char*> codes) {
  std::vector<std::string> out;
  out.reserve(codes.size());
  for (const char* c : codes) out.push_back(std::string("emoji:") + c);
  return out;
}
}  // namespace

const std::vector<std::string>& ProductPictures() {
  static const std::vector<std::string> pictures = WithPrefix({
      "1F95A",  //  0 egg
      "1F416",  //  1 pork (pig)
      "1FAD8",  //  2 coffee beans (beans)
      "1F33E",  //  3 flour (sheaf of grain)
      "1F345",  //  4 tomato
      "1F95B",  //  5 milk
      "1F34E",  //  6 apple
      "1F36C",  //  7 sugar (candy)
      "1F34B",  //  8 lemon
      "1F41F",  //  9 fish
      "1F35A",  // 10 rice
      "1F33F",  // 11 seaweed (herb)
      "1F353",  // 12 strawberry
      "1F330",  // 13 cocoa beans (chestnut)
      "1F9C0",  // 14 cheese
      "1F969",  // 15 beef (cut of meat)
      "1F952",  // 16 cucumber
      "1F955",  // 17 carrot
      "1F9C5",  // 18 onion
      "1F954",  // 19 potato
      "1F336",  // 20 pepper
      "1F96C",  // 21 cabbage (leafy green)
      "1F9C4",  // 22 garlic
      "1F414",  // 23 bird (chicken)
      "1F965",  // 24 coconut
      "1F95C",  // 25 nut (peanuts)
      "1F344",  // 26 mushrooms
      "1F347",  // 27 grapes
  });
  return pictures;
}

const std::vector<std::string>& DishPictures() {
  static const std::vector<std::string> pictures = WithPrefix({
      "1F373",  //  0 scrambled eggs
      "1F953",  //  1 eggs & bacon
      "2615",   //  2 coffee
      "1F35D",  //  3 pasta
      "1F958",  //  4 omelet (shallow pan of food)
      "1F967",  //  5 apple pie
      "1F363",  //  6 sushi
      "1F379",  //  7 lemonade
      "1F382",  //  8 chocolate cake
      "1F370",  //  9 strawberry cake
      "1F36B",  // 10 chocolate
      "1F950",  // 11 croissant
      "1F355",  // 12 pizza
      "1F95E",  // 13 pancakes
      "1F369",  // 14 eclair
      "1FAD3",  // 15 khachapuri (flatbread)
      "1F362",  // 16 shashlik (skewer)
      "1F964",  // 17 milkshake
      "1F368",  // 18 ice cream
      "1F9CB",  // 19 latte (bubble tea)
      "1F359",  // 20 onigiri
      "1F9C3",  // 21 carrot juice
      "1F377",  // 22 tomato juice
      "1F943",  // 23 apple juice (tumbler glass)
      "1F372",  // 24 ukha (pot of food)
      "1F35F",  // 25 french fries
      "1F364",  // 26 fish and chips
      "1F35C",  // 27 ramen
      "1F963",  // 28 schi (bowl with spoon)
      "1F357",  // 29 chicken tobacco (poultry leg)
      "1F95F",  // 30 pelmeni (dumpling)
      "1F356",  // 31 kiev cutlet
      "1F32E",  // 32 taco
      "1F36D",  // 33 marmalade (lollipop)
      "1F32D",  // 34 hot dog
      "1F9C1",  // 35 lemon pie (cupcake)
      "1F9C6",  // 36 khinkali
      "1F354",  // 37 burger
      "1F36E",  // 38 tiramisu (custard)
      "1F986",  // 39 duck with apples
      "1F371",  // 40 lasagna (bento box)
      "1F959",  // 41 quesadilla (stuffed flatbread)
      "1FAD5",  // 42 cheese soup (fondue)
      "1F35B",  // 43 julien (curry and rice)
      "1F36F",  // 44 panna cotta (honey pot)
      "1F360",  // 45 draniki (roasted sweet potato)
      "1F361",  // 46 churchkhella (dango)
  });
  return pictures;
}

}  // namespace game
