// Prints the texts a print dialog shows for a PPD after libcups's ppdLocalize
// in the language of the environment (LANG, as CUPS picks it): one line per
// group, option and choice, "group NAME TEXT", "option KEYWORD TEXT" and
// "choice KEYWORD CHOICE TEXT", tab-separated.
//
//   localized-texts PPD
#include <cups/ppd.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: localized-texts PPD\n");
    return 2;
  }
  ppd_file_t* ppd = ppdOpenFile(argv[1]);
  if (ppd == nullptr) {
    std::fprintf(stderr, "localized-texts: cannot read %s\n", argv[1]);
    return 1;
  }
  if (ppdLocalize(ppd) != 0) {
    std::fprintf(stderr, "localized-texts: ppdLocalize failed\n");
    ppdClose(ppd);
    return 1;
  }
  for (int g = 0; g < ppd->num_groups; ++g) {
    const ppd_group_t& group = ppd->groups[g];
    std::printf("group\t%s\t%s\n", group.name, group.text);
    for (int o = 0; o < group.num_options; ++o) {
      const ppd_option_t& option = group.options[o];
      std::printf("option\t%s\t%s\n", option.keyword, option.text);
      for (int c = 0; c < option.num_choices; ++c) {
        std::printf("choice\t%s\t%s\t%s\n", option.keyword, option.choices[c].choice,
                    option.choices[c].text);
      }
    }
  }
  ppdClose(ppd);
  return 0;
}
