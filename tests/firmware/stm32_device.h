/* A minimal device header for compiling an STM32 table's init function:
 * the advanced-control timer's registers as RM0008 lays them out (TIMx
 * register map, offsets 0x00 ... 0x4C), and TIM1 and TIM8 at their APB2
 * addresses, under the CMSIS names a device header gives them, with some
 * of the register bits' names. */
#ifndef STM32_DEVICE_H
#define STM32_DEVICE_H

#include <stdint.h>

typedef struct {
    volatile uint32_t CR1;   /* 0x00 */
    volatile uint32_t CR2;   /* 0x04 */
    volatile uint32_t SMCR;  /* 0x08 */
    volatile uint32_t DIER;  /* 0x0C */
    volatile uint32_t SR;    /* 0x10 */
    volatile uint32_t EGR;   /* 0x14 */
    volatile uint32_t CCMR1; /* 0x18 */
    volatile uint32_t CCMR2; /* 0x1C */
    volatile uint32_t CCER;  /* 0x20 */
    volatile uint32_t CNT;   /* 0x24 */
    volatile uint32_t PSC;   /* 0x28 */
    volatile uint32_t ARR;   /* 0x2C */
    volatile uint32_t RCR;   /* 0x30 */
    volatile uint32_t CCR1;  /* 0x34 */
    volatile uint32_t CCR2;  /* 0x38 */
    volatile uint32_t CCR3;  /* 0x3C */
    volatile uint32_t CCR4;  /* 0x40 */
    volatile uint32_t BDTR;  /* 0x44 */
    volatile uint32_t DCR;   /* 0x48 */
    volatile uint32_t DMAR;  /* 0x4C */
} TIM_TypeDef;

#define TIM1 ((TIM_TypeDef *)0x40012C00u)
#define TIM8 ((TIM_TypeDef *)0x40013400u)

/* A few of the register bits under their CMSIS names: TIMx_CR1's CMS
 * (bits 6:5) and CKD (9:8), TIMx_BDTR's DTG (7:0). */
#define TIM_CR1_CMS (0x3u << 5)
#define TIM_CR1_CKD (0x3u << 8)
#define TIM_BDTR_DTG (0xFFu << 0)

#endif
